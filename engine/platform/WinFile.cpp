// Files and raw volumes read through Win32 handles. A volume
// ("\\.\X:") is opened unbuffered, which takes reads of whole sectors at sector offsets into
// sector-aligned memory only: other reads go through an aligned buffer of this thread.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "File.h"
#include "WinText.h"

namespace tarvelo {

namespace {

// A multiple of every sector size NTFS volumes have (512 to 4096).
constexpr size_t Alignment = 4096;
constexpr size_t BounceBytes = size_t(1) << 20;
constexpr DWORD MaxReadBytes = DWORD(1) << 30;

HANDLE HandleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool Aligned(uint64_t value) { return value % Alignment == 0; }

// Reads count bytes at offset as the handle gives them; the bytes read, with error set when a
// read failed (not at the end of the file). Through the file pointer, which is moved only when
// it is not where the read starts: a read with its offset in an OVERLAPPED record costs a
// round trip to the server on wine, several times the read itself.
size_t ReadPositioned(HANDLE handle, uint64_t& position, uint64_t offset, uint8_t* dest, size_t count, DWORD& error) {
  error = 0;
  if (position != offset) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(handle, to, nullptr, FILE_BEGIN)) {
      error = ::GetLastError();
      position = UINT64_MAX;
      return 0;
    }
    position = offset;
  }
  size_t done = 0;
  while (done < count) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count - done, MaxReadBytes));
    DWORD got = 0;
    if (!::ReadFile(handle, dest + done, want, &got, nullptr)) {
      const DWORD e = ::GetLastError();
      if (e != ERROR_HANDLE_EOF) error = e;
      position = UINT64_MAX;
      break;
    }
    position += got;
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool Control(intptr_t handle, DWORD code, const void* in, DWORD inSize, void* out, size_t outSize) {
  DWORD bytes = 0;
  return ::DeviceIoControl(HandleOf(handle), code, const_cast<void*>(in), inSize, out, static_cast<DWORD>(outSize),
                           &bytes, nullptr) != 0;
}

}  // namespace

std::string SystemErrorText(int error) { return std::strerror(error); }

uint32_t FileSystemBlockSize(const std::string& path) {
  wchar_t volume[MAX_PATH + 1];
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!::GetVolumePathNameW(ExtendedPath(path).c_str(), volume, MAX_PATH + 1) ||
      !::GetDiskFreeSpaceW(volume, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
    return 0;
  return sectorsPerCluster * bytesPerSector;
}

bool TReadOnlyFile::Open(const std::string& path) {
  Close();
  LastError.clear();
  Unbuffered = IsDevicePath(path);
  const std::wstring name = ExtendedPath(path);
  const HANDLE handle =
      ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    Unbuffered ? FILE_FLAG_NO_BUFFERING : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    LastError = WinErrorText(::GetLastError());
    return false;
  }
  Handle = reinterpret_cast<intptr_t>(handle);
  Position = 0;
  // Only files and volumes: a pipe or a console would not read like one.
  const DWORD type = ::GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    LastError = std::string("it is ") +
                FileKindText(type == FILE_TYPE_PIPE   ? TFileKind::Fifo
                             : type == FILE_TYPE_CHAR ? TFileKind::CharacterDevice
                                                      : TFileKind::Other) +
                ", not a file or a block device";
    Close();
    return false;
  }
  return true;
}

void TReadOnlyFile::Close() {
  if (Handle != -1) ::CloseHandle(HandleOf(Handle));
  Handle = -1;
  if (Bounce) ::VirtualFree(Bounce, 0, MEM_RELEASE);
  Bounce = nullptr;
}

bool TReadOnlyFile::IsBlockDevice() const { return IsOpen() && Unbuffered; }

TFileStatus TReadOnlyFile::Status() const {
  TFileStatus status;
  BY_HANDLE_FILE_INFORMATION info;
  if (!IsOpen()) return status;
  if (Unbuffered) {
    status.Kind = TFileKind::BlockDevice;
    status.Device = UINT64_MAX;
    status.Inode = static_cast<uint64_t>(Handle);
    return status;
  }
  if (!::GetFileInformationByHandle(HandleOf(Handle), &info)) return status;
  status.Kind = TFileKind::RegularFile;
  status.Size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.Permissions = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
  status.Device = info.dwVolumeSerialNumber;
  status.Inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return status;
}

uint64_t TReadOnlyFile::Size() const {
  if (!IsOpen()) return 0;
  if (Unbuffered) {
    GET_LENGTH_INFORMATION length{};
    return Control(Handle, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length)
               ? static_cast<uint64_t>(length.Length.QuadPart)
               : 0;
  }
  LARGE_INTEGER size{};
  return ::GetFileSizeEx(HandleOf(Handle), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

size_t TReadOnlyFile::ReadAt(uint64_t offset, void* dest, size_t count) {
  return ReadShared(offset, dest, count, LastError);
}

size_t TReadOnlyFile::ReadShared(uint64_t offset, void* dest, size_t count, std::string& text) {
  text.clear();
  DWORD error = 0;
  size_t done = 0;
  {
    const std::lock_guard<std::mutex> lock(PositionLock);
    done = ReadLocked(offset, static_cast<uint8_t*>(dest), count, error);
  }
  if (error) text = WinErrorText(error);
  return done;
}

size_t TReadOnlyFile::ReadLocked(uint64_t offset, uint8_t* out, size_t count, unsigned long& error) {
  error = 0;
  size_t done = 0;
  if (!Unbuffered || (Aligned(offset) && Aligned(count) && Aligned(reinterpret_cast<uintptr_t>(out)))) {
    done = ReadPositioned(HandleOf(Handle), Position, offset, out, count, error);
  } else {
    // One buffer for the file, not one per thread: the reads take turns anyway, and a
    // thread_local with a destructor crashed mingw's runtime when the read threads ended.
    if (!Bounce) Bounce = ::VirtualAlloc(nullptr, BounceBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!Bounce) {
      error = ERROR_NOT_ENOUGH_MEMORY;
      return 0;
    }
    auto* buffer = static_cast<uint8_t*>(Bounce);
    while (done < count && error == 0) {
      const uint64_t position = offset + done;
      const uint64_t start = position - position % Alignment;
      const size_t skip = static_cast<size_t>(position - start);
      const size_t span = std::min(BounceBytes, (skip + (count - done) + Alignment - 1) / Alignment * Alignment);
      const size_t got = ReadPositioned(HandleOf(Handle), Position, start, buffer, span, error);
      if (got <= skip) break;
      const size_t useful = std::min(got - skip, count - done);
      std::memcpy(out + done, buffer + skip, useful);
      done += useful;
      if (got < span) break;
    }
  }
  return done;
}

// Only for a volume itself: asked through a file's handle, NTFS answers for the volume that
// holds the file, which for an image file is not the volume inside it.
bool TReadOnlyFile::QueryNtfsVolumeData(void* reply, size_t size) {
  return IsOpen() && Unbuffered && Control(Handle, FSCTL_GET_NTFS_VOLUME_DATA, nullptr, 0, reply, size);
}

bool TReadOnlyFile::QueryNtfsFileRecord(uint64_t record, void* reply, size_t size) {
  NTFS_FILE_RECORD_INPUT_BUFFER in{};
  in.FileReferenceNumber.QuadPart = static_cast<LONGLONG>(record);
  return IsOpen() && Unbuffered && Control(Handle, FSCTL_GET_NTFS_FILE_RECORD, &in, sizeof in, reply, size);
}

}  // namespace tarvelo
