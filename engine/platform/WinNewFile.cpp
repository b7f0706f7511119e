// The stream is the C library's over the file's handle. A write of it that fails leaves the
// system's code in _doserrno (only errno where the system reported no error, as for a disk that
// took no byte), and nothing else resets it: it is cleared when the file is made and read when a
// write has failed. Wine's C library takes a short write for a failure without a code: a volume
// that has no room for another cluster is then full. Ctrl+C, Ctrl+Break and the closing of the
// console mark the files being written for deletion through their handles before the process
// ends.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "File.h"
#include "NewFile.h"
#include "WinText.h"

namespace tarvelo {

struct TNewFile::TState {
  HANDLE Handle = INVALID_HANDLE_VALUE;
};

namespace {

std::mutex KeptLock;
std::vector<HANDLE> Kept;  // the handles of the files being written

BOOL WINAPI MarkKeptFilesForDeletion(DWORD) {
  const std::lock_guard lock(KeptLock);
  for (const HANDLE handle : Kept) {
    FILE_DISPOSITION_INFO info{TRUE};
    ::SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info);
  }
  return FALSE;  // the next handler, in the end the system's, ends the process
}

void Keep(HANDLE handle) {
  static std::once_flag installed;
  std::call_once(installed, [] { ::SetConsoleCtrlHandler(MarkKeptFilesForDeletion, TRUE); });
  const std::lock_guard lock(KeptLock);
  Kept.push_back(handle);
}

void Forget(HANDLE handle) {
  const std::lock_guard lock(KeptLock);
  Kept.erase(std::remove(Kept.begin(), Kept.end(), handle), Kept.end());
}

bool VolumeIsFull(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  ULARGE_INTEGER available{};
  return ::GetDiskFreeSpaceExW(ExtendedPath(folder).c_str(), &available, nullptr, nullptr) &&
         available.QuadPart < std::max<uint32_t>(FileSystemBlockSize(path), 512);
}

TOsError CodeOfFailedWrite(const std::string& path) {
  if (_doserrno) return TOsError(static_cast<int>(_doserrno));
  return TOsError(errno == ENOSPC || VolumeIsFull(path) ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
}

}  // namespace

TNewFile::TNewFile() = default;

TNewFile::~TNewFile() { Discard(); }

TOsError TNewFile::Create(const std::string& path, uint32_t permissions) {
  Discard();
  const HANDLE handle = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                      permissions & 0222 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return TOsError::Last();
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  File = fd >= 0 ? ::_fdopen(fd, "wb") : nullptr;
  if (!File) {
    if (fd >= 0) ::_close(fd);
    else ::CloseHandle(handle);
    ::DeleteFileW(ExtendedPath(path).c_str());
    return TOsError(ERROR_NOT_ENOUGH_MEMORY);
  }
  _doserrno = 0;
  State = std::make_unique<TState>();
  State->Handle = handle;
  Path = path;
  Keep(handle);
  return {};
}

TOsError TNewFile::WriteError() const { return File && std::ferror(File) ? CodeOfFailedWrite(Path) : TOsError(); }

// The file's only permission, read-only, was given at its creation.
TOsError TNewFile::SetPermissions(uint32_t) { return File ? TOsError() : TOsError(ERROR_INVALID_HANDLE); }

TOsError TNewFile::Commit(const std::string& target) {
  if (!File) return TOsError(ERROR_INVALID_HANDLE);
  TOsError error;
  if (std::fflush(File) != 0 || std::ferror(File)) error = CodeOfFailedWrite(Path);
  if (!error && !::FlushFileBuffers(State->Handle)) error = TOsError::Last();
  Forget(State->Handle);
  if (std::fclose(File) != 0 && !error) error = CodeOfFailedWrite(Path);
  File = nullptr;
  if (error) return error;
  if (!::MoveFileExW(ExtendedPath(Path).c_str(), ExtendedPath(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return TOsError::Last();
  State.reset();
  Path.clear();
  return {};
}

void TNewFile::Discard() {
  if (File) {
    Forget(State->Handle);
    std::fclose(File);
  }
  File = nullptr;
  if (!Path.empty()) ::DeleteFileW(ExtendedPath(Path).c_str());
  State.reset();
  Path.clear();
}

TOsError LastStreamError() {
  if (_doserrno) return TOsError(static_cast<int>(_doserrno));
  if (errno == ENOSPC) return TOsError(ERROR_DISK_FULL);
  return errno ? TOsError(ERROR_WRITE_FAULT) : TOsError();
}

}  // namespace tarvelo
