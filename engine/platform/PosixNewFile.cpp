// The stream is glibc's fopencookie over the file's descriptor: its write function keeps the
// errno of the first write that failed, which a plain stream loses once other calls have run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "NewFile.h"
#include "PosixSignalCleanup.h"

namespace tarvelo {

// What the stream's functions work on.
struct TNewFileSink {
  int Fd = -1;
  int FirstError = 0;  // errno of the first write or close that failed

  void Failed(int error) {
    if (!FirstError) FirstError = error ? error : EIO;
  }
};

namespace {

constexpr size_t StreamBufferBytes = 64 * 1024;

ssize_t WriteAll(void* cookie, const char* data, size_t size) {
  auto* state = static_cast<TNewFileSink*>(cookie);
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(state->Fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      state->Failed(n < 0 ? errno : EIO);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

int CloseFile(void* cookie) {
  auto* state = static_cast<TNewFileSink*>(cookie);
  const int result = ::close(state->Fd);
  if (result != 0) state->Failed(errno);
  state->Fd = -1;
  return result;
}

// Root's writer replacing a user's file gives it back to the user; a process that may not
// change the owner keeps at least the group where it can. The permission bits are the old
// file's exactly, whatever the process's mask, unless the writer chose its own.
void TakeOverOwnerAndPermissions(int fd, const std::string& target, bool keepBits) {
  struct stat old;
  if (::lstat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
  struct stat now;
  if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Neither: the file stays the caller's, as every file it makes.
    }
  }
  if (!keepBits && ::fchmod(fd, old.st_mode & 0777) != 0) {
    // A file system without permission bits: the file has what it gives.
  }
}

}  // namespace

struct TNewFile::TState {
  TNewFileSink Sink;
  int CleanupSlot = -1;
  bool OwnPermissions = false;  // set by SetPermissions
};

TNewFile::TNewFile() = default;

TNewFile::~TNewFile() { Discard(); }

TOsError TNewFile::Create(const std::string& path, uint32_t permissions) {
  Discard();
  auto state = std::make_unique<TState>();
  const TCleanupSignalsHeld held;
  TNewFileSink& sink = state->Sink;
  sink.Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions));
  if (sink.Fd < 0) return TOsError::Last();
  const cookie_io_functions_t io{nullptr, WriteAll, nullptr, CloseFile};
  File = ::fopencookie(&sink, "w", io);
  if (!File) {
    const TOsError error = TOsError::Last();
    ::close(sink.Fd);
    ::unlink(path.c_str());
    return error;
  }
  std::setvbuf(File, nullptr, _IOFBF, StreamBufferBytes);
  state->CleanupSlot = KeepForSignalCleanup(path);
  State = std::move(state);
  Path = path;
  return {};
}

TOsError TNewFile::WriteError() const {
  if (State && State->Sink.FirstError) return TOsError(State->Sink.FirstError);
  return File && std::ferror(File) ? TOsError(EIO) : TOsError();
}

TOsError TNewFile::SetPermissions(uint32_t bits) {
  if (!State) return TOsError(EBADF);
  if (::fchmod(State->Sink.Fd, static_cast<mode_t>(bits)) != 0) return TOsError::Last();
  State->OwnPermissions = true;
  return {};
}

TOsError TNewFile::Commit(const std::string& target) {
  if (!File) return TOsError(EBADF);
  TOsError error;
  if (std::fflush(File) != 0 || std::ferror(File)) error = WriteError();
  if (!error && ::fsync(State->Sink.Fd) != 0) error = TOsError::Last();
  if (!error) TakeOverOwnerAndPermissions(State->Sink.Fd, target, State->OwnPermissions);
  std::fclose(File);
  File = nullptr;
  if (!error) error = WriteError();
  if (error) return error;
  const TCleanupSignalsHeld held;
  if (std::rename(Path.c_str(), target.c_str()) != 0) return TOsError::Last();
  ForgetForSignalCleanup(State->CleanupSlot);
  State.reset();
  Path.clear();
  return {};
}

void TNewFile::Discard() {
  if (File) std::fclose(File);
  File = nullptr;
  if (Path.empty()) return;
  const TCleanupSignalsHeld held;
  ::unlink(Path.c_str());
  if (State) ForgetForSignalCleanup(State->CleanupSlot);
  State.reset();
  Path.clear();
}

TOsError LastStreamError() { return TOsError(errno); }

}  // namespace tarvelo
