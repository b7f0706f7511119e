#include "Trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "TrashFolder.h"

namespace tarvelo {

namespace {

constexpr unsigned MaxTries = 1000;                              // names tried in the trash before giving up
constexpr size_t MaxNameBytes = 255 - sizeof(".trashinfo") + 1;  // the info file's name must fit
constexpr size_t MaxExtensionBytes = 16;

TTrashOutcome Keep(std::string& reason, std::string text) {
  reason = std::move(text);
  return TTrashOutcome::Kept;
}

// Bytes other than letters, digits and -._~/ as %XX, as the trash's Path= key has them.
std::string Escaped(const std::string& path) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                       u == '.' || u == '_' || u == '~' || u == '/';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += Hex[u >> 4];
      out += Hex[u & 15];
    }
  }
  return out;
}

// The item's name in the trash: its own at the first try, then with a number before its
// extension (report.2.pdf); cut so that the info file's name fits too.
std::string TrashName(const std::string& name, unsigned attempt) {
  const std::string number = attempt > 1 ? "." + std::to_string(attempt) : std::string();
  size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos || name.size() - dot > MaxExtensionBytes) dot = name.size();
  std::string stem = name.substr(0, dot);
  const std::string extension = name.substr(dot);
  stem.resize(std::min(stem.size(), MaxNameBytes - number.size() - extension.size()));
  return stem + number + extension;
}

// Writes text as the new file name in folderFd: 0, or the error (EEXIST when the name is taken).
int WriteNewFile(int folderFd, const std::string& name, const std::string& text) {
  const int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  for (size_t done = 0; done < text.size() && !error;) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n >= 0) done += static_cast<size_t>(n);
    else if (errno != EINTR) error = errno;
  }
  if (::close(fd) != 0 && !error) error = errno;
  if (error) ::unlinkat(folderFd, name.c_str(), 0);
  return error;
}

// Renames without replacing what is there: 0, or the error (EEXIST when the name is taken).
int RenameNew(int fromFd, const char* from, int toFd, const char* to) {
  if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return errno;
  // A file system without the flag: the name is checked first (the trash's own folder, which
  // nobody else fills under this name).
  struct stat st {};
  if (::fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
}

// After the rename: what arrived must be the checked item, else it goes back.
TTrashOutcome Verify(const TItemFolder& item, const TTrashFolder& trash, const std::string& name,
                     const std::string& infoName, std::string& reason) {
  struct stat moved {};
  if (::fstatat(trash.FilesFd(), name.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
      moved.st_dev == item.Status.st_dev && moved.st_ino == item.Status.st_ino)
    return TTrashOutcome::Trashed;
  if (RenameNew(trash.FilesFd(), name.c_str(), item.Fd(), item.Name.c_str()) == 0) {
    ::unlinkat(trash.InfoFd(), infoName.c_str(), 0);
    return Keep(reason, "it was replaced while it was being moved to the Trash; nothing was moved");
  }
  return Keep(reason, "it was replaced while it was being moved to the Trash: what took its place is in the Trash");
}

}  // namespace

std::string TrashInfoText(const std::string& path, std::time_t when) {
  std::tm local{};
  char date[32] = "";
  if (::localtime_r(&when, &local)) std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + Escaped(path) + "\nDeletionDate=" + date + "\n";
}

TTrashOutcome MoveToTrash(const TScannedRoot& root, const std::string& path, std::string& reason) {
  TItemFolder item;
  switch (ReachItem(root, path, item, reason)) {
    case TReach::Gone: return TTrashOutcome::AlreadyGone;
    case TReach::Refused: return TTrashOutcome::Kept;
    case TReach::Reached: break;
  }
  struct stat parent {};
  if (::fstat(item.Fd(), &parent) != 0 || IsMountPoint(item.Fd(), item.Name, item.Status, parent.st_dev))
    return Keep(reason, "busy: another file system is mounted there (never entered or removed)");
  TTrashFolder trash;
  switch (FindTrashFolder(item.Fd(), item.Status.st_dev, trash, reason)) {
    case TTrashFind::None: return TTrashOutcome::NoTrash;
    case TTrashFind::Failed: return TTrashOutcome::Kept;
    case TTrashFind::Found: break;
  }
  const std::string info = TrashInfoText(item.RealPath, std::time(nullptr));
  for (unsigned attempt = 1; attempt <= MaxTries; ++attempt) {
    const std::string name = TrashName(item.Name, attempt);
    const std::string infoName = name + ".trashinfo";
    if (const int error = WriteNewFile(trash.InfoFd(), infoName, info)) {
      if (error == EEXIST) continue;
      return Keep(reason, "its restore information could not be written to the Trash: " + TOsError(error).Text());
    }
    const int error = RenameNew(item.Fd(), item.Name.c_str(), trash.FilesFd(), name.c_str());
    if (error == 0) return Verify(item, trash, name, infoName, reason);
    ::unlinkat(trash.InfoFd(), infoName.c_str(), 0);
    if (error == EEXIST) continue;  // an item in the trash without its information
    if (error == ENOENT) return TTrashOutcome::AlreadyGone;
    reason = TOsError(error).Text();
    return error == EXDEV ? TTrashOutcome::NoTrash : TTrashOutcome::Kept;
  }
  return Keep(reason, "the Trash holds too many items of this name");
}

}  // namespace tarvelo
