#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "File.h"
#include "OsError.h"

namespace tarvelo {

std::string SystemErrorText(int error) { return TOsError(error).Text(); }

bool TReadOnlyFile::Open(const std::string& path) {
  Close();
  Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    LastError = SystemErrorText(errno);
    return false;
  }
  struct stat st;
  if (::fstat(Fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    LastError = SystemErrorText(EISDIR);
    Close();
    return false;
  }
  return true;
}

void TReadOnlyFile::Close() {
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
}

bool TReadOnlyFile::IsBlockDevice() const {
  struct stat st;
  return Fd >= 0 && ::fstat(Fd, &st) == 0 && S_ISBLK(st.st_mode);
}

uint64_t TReadOnlyFile::Size() const {
  struct stat st;
  if (Fd < 0 || ::fstat(Fd, &st) != 0) return 0;
  if (S_ISBLK(st.st_mode)) {
    uint64_t bytes = 0;
    return ::ioctl(Fd, BLKGETSIZE64, &bytes) == 0 ? bytes : 0;
  }
  return static_cast<uint64_t>(st.st_size);
}

size_t TReadOnlyFile::ReadAt(uint64_t offset, void* dest, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(Fd, static_cast<char*>(dest) + done, count - done,
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      LastError = SystemErrorText(errno);
      break;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace tarvelo
