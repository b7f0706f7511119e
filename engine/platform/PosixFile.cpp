/*
 * Reads regular files and block devices through a POSIX descriptor and turns errno values into
 * text. Open admits only those two kinds; the other methods of the class work on the descriptor in
 * Handle, which is -1 while nothing is open. Open and ReadAt leave the text of a failure in
 * LastError.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "File.h"
#include "FileStatus.h"
#include "OsError.h"
#include "PosixStatus.h"

namespace tarvelo {

std::string SystemErrorText(int error) { return TOsError(error).Text(); }

uint32_t FileSystemBlockSize(const std::string& path) {
  struct statvfs fs;
  // A result of 0 means unknown: the query failed or the size does not fit 32 bits.
  if (::statvfs(path.c_str(), &fs) != 0 || fs.f_frsize > UINT32_MAX) return 0;
  return static_cast<uint32_t>(fs.f_frsize);
}

bool TReadOnlyFile::Open(const std::string& path) {
  Close();
  LastError.clear();
  // Non-blocking, so that a FIFO does not wait for a writer; only files and block devices are
  // read, and those go back to ordinary reads.
  Handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Handle < 0) {
    LastError = SystemErrorText(errno);
    return false;
  }
  struct stat st;
  if (::fstat(int(Handle), &st) != 0) {
    LastError = SystemErrorText(errno);
  } else if (S_ISDIR(st.st_mode)) {
    // Opening a folder read-only succeeds, so it has to be turned away here by its kind.
    LastError = SystemErrorText(EISDIR);
  } else if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
    const TFileKind kind = S_ISCHR(st.st_mode)    ? TFileKind::CharacterDevice
                           : S_ISFIFO(st.st_mode) ? TFileKind::Fifo
                           : S_ISSOCK(st.st_mode) ? TFileKind::Socket
                                                  : TFileKind::Other;
    LastError = std::string("it is ") + FileKindText(kind) + ", not a file or a block device";
  } else if (::fcntl(int(Handle), F_SETFL, ::fcntl(int(Handle), F_GETFL) & ~O_NONBLOCK) != 0) {
    LastError = SystemErrorText(errno);
  }
  // LastError was cleared at the start, so text in it now means that a check failed and the
  // descriptor must not stay open.
  if (LastError.empty()) return true;
  Close();
  return false;
}

void TReadOnlyFile::Close() {
  if (Handle >= 0) ::close(int(Handle));
  Handle = -1;
}

bool TReadOnlyFile::IsBlockDevice() const {
  struct stat st;
  return Handle >= 0 && ::fstat(int(Handle), &st) == 0 && S_ISBLK(st.st_mode);
}

TFileStatus TReadOnlyFile::Status() const {
  struct stat st;
  if (Handle < 0 || ::fstat(int(Handle), &st) != 0) return {};
  return StatusOf(st);
}

uint64_t TReadOnlyFile::Size() const {
  struct stat st;
  if (Handle < 0 || ::fstat(int(Handle), &st) != 0) return 0;
  // A block device has no length in its stat result, so the driver is asked.
  if (S_ISBLK(st.st_mode)) {
    uint64_t bytes = 0;
    return ::ioctl(int(Handle), BLKGETSIZE64, &bytes) == 0 ? bytes : 0;
  }
  return static_cast<uint64_t>(st.st_size);
}

size_t TReadOnlyFile::ReadAt(uint64_t offset, void* dest, size_t count) {
  return ReadShared(offset, dest, count, LastError);
}

// pread leaves the descriptor's file offset alone, so reads can overlap if each caller brings its
// own error string; ReadAt uses the shared LastError. A short count with an empty error is the end
// of the data: asking for 100 bytes with 60 left gets 60, then 0, and returns 60.
size_t TReadOnlyFile::ReadShared(uint64_t offset, void* dest, size_t count, std::string& error) {
  error.clear();
  size_t done = 0;
  while (done < count) {
    const ssize_t got =
        ::pread(int(Handle), static_cast<char*>(dest) + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      error = SystemErrorText(errno);
      break;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// Linux file systems answer no NTFS control codes: the engine reads the boot sector and the
// records itself.
bool TReadOnlyFile::QueryNtfsVolumeData(void*, size_t) { return false; }
bool TReadOnlyFile::QueryNtfsFileRecord(uint64_t, void*, size_t) { return false; }

}  // namespace tarvelo
