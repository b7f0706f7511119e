/*
 * Opens folders as descriptors and lists them with getdents64, reading each entry's status
 * relative to the open folder and handing the entry to a sink. Times and attributes take their
 * Windows form on the way. Errors come back as TOsError values.
 */
#include "Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FileAttributes.h"

namespace tarvelo {

namespace {
constexpr int64_t Seconds1601To1970 = 11644473600;
constexpr int64_t MaxFileTimeSeconds = INT64_MAX / 10000000;

// Second 0 of 1970 becomes 116444736000000000. Times before 1601, or so late that their seconds do
// not fit a signed 64-bit count of 100 ns units, give UnknownFileTime.
uint64_t ToFileTime(const timespec& t) {
  if (t.tv_sec < -Seconds1601To1970 || t.tv_sec > MaxFileTimeSeconds - Seconds1601To1970) return UnknownFileTime;
  return static_cast<uint64_t>(t.tv_sec + Seconds1601To1970) * 10000000 + static_cast<uint64_t>(t.tv_nsec) / 100;
}

uint32_t KindAttributes(const TListingEntry& e) {
  return (e.Name[0] == '.' ? AttrHidden : 0) | (e.IsFolder ? AttrDirectory : 0) | (e.IsLink ? AttrReparsePoint : 0);
}

// Fills e from the entry's status; false when the entry is gone. An automount point is given
// as it is, without mounting what it stands for.
bool ReadStatus(int fd, const char* name, unsigned char type, TListingEntry& e) {
  struct stat st;
  if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
    // Only a vanished entry is dropped. After another error the type from the listing still tells
    // folders and links apart, but size and time are not filled in.
    if (errno == ENOENT) return false;
    e.IsFolder = type == DT_DIR;
    e.IsLink = type == DT_LNK;
    e.Attributes = KindAttributes(e);
    return true;
  }
  e.IsLink = S_ISLNK(st.st_mode);
  e.IsFolder = S_ISDIR(st.st_mode);
  if (e.IsLink) {
    // A link to a folder counts as a folder that is not entered, like a junction.
    struct stat target;
    // This call follows the link; a dangling one fails here and is recorded as a link to no
    // folder.
    e.IsFolder = ::fstatat(fd, name, &target, AT_NO_AUTOMOUNT) == 0 && S_ISDIR(target.st_mode);
  }
  if (e.IsFolder && !e.IsLink) {
    e.Device = st.st_dev;
    struct statx sx;
    // The mask tells whether the mount-root bit is reported at all, so the bit counts only when it
    // is set in both fields.
    e.IsMountRoot = ::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, 0, &sx) == 0 &&
                    (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
  }
  e.Size = e.IsFolder ? 0 : static_cast<uint64_t>(st.st_size);
  // st_blocks counts units of 512 bytes whatever the file system's block size: 8 of them are 4096
  // bytes.
  e.DiskSize = e.IsFolder ? 0 : static_cast<uint64_t>(st.st_blocks) * 512;
  if (!e.IsFolder && st.st_nlink > 1) e.LinkDevice = st.st_dev, e.LinkInode = st.st_ino;
  e.FileTime = ToFileTime(st.st_mtim);
  e.Attributes = KindAttributes(e) | (!e.IsLink && !(st.st_mode & S_IWUSR) ? AttrReadOnly : 0);
  return true;
}
}  // namespace

void TFolderHandle::Close() {
  if (Native != Invalid) ::close(static_cast<int>(Native));
  Native = Invalid;
}

TFolderHandle OpenFolder(const std::string& path, TOsError& error) {
  // Non-blocking: a path that turns out to be a FIFO must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  error = fd < 0 ? TOsError::Last() : TOsError();
  return TFolderHandle::Adopt(fd);
}

// With O_NOFOLLOW, an entry that has become a link since it was listed fails to open instead of
// leading elsewhere.
TFolderHandle OpenSubfolder(const TFolderHandle& parent, const char* name, TOsError& error) {
  const int fd = ::openat(static_cast<int>(parent.NativeHandle()), name,
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  error = fd < 0 ? TOsError::Last() : TOsError();
  return TFolderHandle::Adopt(fd);
}

TOsError ListFolder(const TFolderHandle& folder, TListingSink& sink) {
  const int fd = static_cast<int>(folder.NativeHandle());
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return TOsError::Last();
    }
    for (ssize_t at = 0; at < got;) {
      const auto* d = reinterpret_cast<const dirent64*>(buffer + at);
      // This has to come before the test for "." and "..", whose continue would otherwise read the
      // same record forever.
      at += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      TListingEntry e;
      // The name is set before ReadStatus runs, because KindAttributes looks at its first
      // character.
      e.Name = std::string_view(name);
      if (ReadStatus(fd, name, d->d_type, e)) sink.Add(e);
    }
  }
}

unsigned FolderHandleBudget() {
  rlimit limit{};
  const rlim_t soft = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
  // A limit of 1024 gives 256, one of 40 gives 16, and an unlimited one gives 512.
  return static_cast<unsigned>(std::clamp<rlim_t>(soft / 4, 16, 512));
}

}  // namespace tarvelo
