// What a path is on Windows: a folder or a file with its volume and file index as identity, or
// a raw volume ("\\.\X:"), which stands for a block device.
#include <windows.h>

#include <functional>

#include "FileStatus.h"
#include "WinText.h"

namespace tarvelo {

namespace {

struct THandle {
  HANDLE Value;
  ~THandle() {
    if (Value != INVALID_HANDLE_VALUE) ::CloseHandle(Value);
  }
};

// Opened for its attributes only, following links as stat does; folders open too.
HANDLE OpenForStatus(const std::string& path) {
  return ::CreateFileW(ExtendedPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

TFileStatus StatPath(const std::string& path) {
  TFileStatus status;
  const THandle handle{OpenForStatus(path)};
  if (handle.Value == INVALID_HANDLE_VALUE) {
    status.Error = WinErrorText(::GetLastError());
    return status;
  }
  if (IsDevicePath(path)) {
    status.Kind = TFileKind::BlockDevice;
    // No file index: the name tells devices apart.
    status.Device = UINT64_MAX;
    status.Inode = std::hash<std::string>()(path);
    return status;
  }
  const DWORD type = ::GetFileType(handle.Value);
  if (type != FILE_TYPE_DISK) {
    status.Kind = type == FILE_TYPE_PIPE   ? TFileKind::Fifo
                  : type == FILE_TYPE_CHAR ? TFileKind::CharacterDevice
                                           : TFileKind::Other;
    return status;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle.Value, &info)) {
    status.Error = WinErrorText(::GetLastError());
    return status;
  }
  const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  status.Kind = folder ? TFileKind::Folder : TFileKind::RegularFile;
  status.Size = folder ? 0 : (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.Permissions = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? 0555 : 0777;
  if (!folder) status.Permissions &= 0666;
  status.Device = info.dwVolumeSerialNumber;
  status.Inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return status;
}

std::string RealPath(const std::string& path) {
  const THandle handle{OpenForStatus(path)};
  if (handle.Value == INVALID_HANDLE_VALUE || IsDevicePath(path)) return path;
  std::wstring resolved(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(handle.Value, resolved.data(), static_cast<DWORD>(resolved.size()),
                                                FILE_NAME_NORMALIZED);
    if (n == 0) return path;
    if (n < resolved.size()) {
      resolved.resize(n);
      break;
    }
    resolved.resize(n + 1);
  }
  // The usual form where it is short enough for every program: "C:\...", "\\server\share\...".
  if (resolved.size() < MAX_PATH) {
    if (resolved.rfind(L"\\\\?\\UNC\\", 0) == 0) resolved = L"\\\\" + resolved.substr(8);
    else if (resolved.rfind(L"\\\\?\\", 0) == 0) resolved = resolved.substr(4);
  }
  return Utf8Text(resolved);
}

}  // namespace tarvelo
