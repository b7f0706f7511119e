/*
 * Finds an item again before it is deleted, making sure that its path still leads where it did
 * during the scan. ReachItem splits the path into names, opens the scan root's resolved path from
 * "/", compares device and inode with those recorded, then opens the folders below one by one. The
 * result is the open parent folder plus the item's name and status, so that later steps can work
 * relative to that folder. Two helpers tell whether something is a mount.
 */
#include "ItemFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace tarvelo {

namespace {

// The names of path below root; false when path is not below root or holds a name that is
// empty, "." or "..".
bool NamesBelow(const std::string& root, const std::string& path, std::vector<std::string_view>& names) {
  // The names are views into path, which must outlive them.
  std::string_view base = root;
  while (base.size() > 1 && base.back() == '/') base.remove_suffix(1);
  std::string_view rest = path;
  if (rest.substr(0, base.size()) != base) return false;
  rest.remove_prefix(base.size());
  if (rest.empty()) return true;  // the root itself
  // With root "/data" the prefix also fits "/database"; what is left, "base", lacks the slash and
  // is refused. For root "/" that slash went with the prefix.
  if (base != "/") {
    if (rest.empty() || rest[0] != '/') return false;
    rest.remove_prefix(1);
  }
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    if (name.empty() || name == "." || name == "..") return false;
    names.push_back(name);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Without this "a/" would end the loop and be accepted as "a".
    if (slash != std::string_view::npos && rest.empty()) return false;  // a trailing "/"
  }
  return true;
}

TReach Refuse(std::string& reason, std::string text) {
  reason = std::move(text);
  return TReach::Refused;
}

std::string NotScanned(const TScannedRoot& root) {
  return root.Path + " is no longer the folder that was scanned; nothing was deleted";
}

// An inode number is unique only within its device, so both must match.
bool SameIdentity(const struct stat& st, const TRootIdentity& identity) {
  return S_ISDIR(st.st_mode) && st.st_dev == identity.Device && st.st_ino == identity.Inode;
}

// The folder at real (absolute, without links) opened name by name from "/". A link or a file
// on the way means that the path leads elsewhere than when it was resolved. Only the right to
// pass through the folders is needed (O_PATH), as for opening the path at once.
TReach OpenRealPath(std::string_view real, const TScannedRoot& root, TFolderHandle& folder, std::string& reason) {
  constexpr int Flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open("/", Flags);
  int error = errno;
  // "/srv/data" opens "srv", then "data", each relative to the folder before; for "/" the loop
  // does not run. Each step closes the previous folder, so one descriptor is open at the end.
  for (size_t at = 1; fd >= 0 && at < real.size();) {
    const size_t slash = std::min(real.find('/', at), real.size());
    const std::string name(real.substr(at, slash - at));
    at = slash + 1;
    if (name.empty()) continue;
    const int next = ::openat(fd, name.c_str(), Flags);
    // Saved before close can overwrite errno.
    error = errno;
    ::close(fd);
    fd = next;
  }
  if (fd < 0) {
    if (error == ENOENT) return TReach::Gone;
    // With these flags both codes mean that a name is now a link or not a folder.
    if (error == ELOOP || error == ENOTDIR) return Refuse(reason, NotScanned(root));
    return Refuse(reason, TOsError(error).Text());
  }
  folder = TFolderHandle::Adopt(fd);
  return TReach::Reached;
}

}  // namespace

TReach ReachItem(const TScannedRoot& root, const std::string& path, TItemFolder& item, std::string& reason) {
  if (path.empty() || path[0] != '/' || root.Path.empty() || root.Path[0] != '/')
    return Refuse(reason, "not a path on this machine");
  std::vector<std::string_view> names;
  if (!NamesBelow(root.Path, path, names)) return Refuse(reason, "not a path inside the scanned folder");
  const TRootIdentity& identity = root.Identity;
  // Without a recorded identity there is nothing to compare with, so the item is refused.
  if (!identity.Known() || identity.RealPath[0] != '/') return Refuse(reason, NotScanned(root));

  TFolderHandle folder;
  const bool isRoot = names.empty();
  std::string_view real = identity.RealPath;
  if (isRoot) {
    // The scan root: reached from its parent.
    const size_t slash = real.rfind('/');
    if (real == "/") return Refuse(reason, "the root of the file system is never removed");
    // "/srv/data" opens "/srv" and keeps "data" as the name; for "/data" the slash is at 0, and
    // the max keeps "/" as the parent.
    if (const TReach parent = OpenRealPath(real.substr(0, std::max<size_t>(slash, 1)), root, folder, reason);
        parent != TReach::Reached)
      return parent;
    names.push_back(real.substr(slash + 1));
  } else {
    if (const TReach reached = OpenRealPath(real, root, folder, reason); reached != TReach::Reached) return reached;
    struct stat st {};
    // Checked on the opened descriptor, so the folder compared is the very one the next steps
    // start from.
    if (::fstat(static_cast<int>(folder.NativeHandle()), &st) != 0 || !SameIdentity(st, identity))
      return Refuse(reason, NotScanned(root));
  }
  TOsError error;
  // Stops before the last name: the item itself is not opened, as it may be a file or a link.
  for (size_t i = 0; folder.IsOpen() && i + 1 < names.size(); ++i) {
    folder = OpenSubfolder(folder, std::string(names[i]).c_str(), error);
    if (error.Value() == ENOTDIR || error.Value() == ELOOP)
      return Refuse(reason,
                    "the folder " + std::string(names[i]) + " on its way is no longer a folder (a link or a file now)");
  }
  if (!folder.IsOpen()) {
    if (error.Value() == ENOENT) return TReach::Gone;
    return Refuse(reason, error.Text());
  }
  item.Folder = std::move(folder);
  item.Name = names.back();
  item.RealPath = identity.RealPath;
  if (!isRoot) {
    // Otherwise an item "a" below "/" would become "//a".
    if (item.RealPath == "/") item.RealPath.clear();
    for (const std::string_view name : names) item.RealPath.append("/").append(name);
  }
  // A link is described itself, not its target.
  if (::fstatat(item.Fd(), item.Name.c_str(), &item.Status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return TReach::Gone;
    return Refuse(reason, TOsError::Last().Text());
  }
  // The root was reached only by name from its parent, so its identity is checked here, on the
  // status just read.
  if (isRoot && !SameIdentity(item.Status, identity)) return Refuse(reason, NotScanned(root));
  return TReach::Reached;
}

// st must be the item's own status, taken without following links; parentDevice is that of the
// folder behind parentFd.
bool IsMountPoint(int parentFd, const std::string& name, const struct stat& st, dev_t parentDevice) {
  if (!S_ISDIR(st.st_mode)) return false;
  if (st.st_dev != parentDevice) return true;
  // A bind mount of the same file system keeps the device: only the mount flag tells.
  struct statx sx {};
  // The mask says whether the kernel reports this flag at all; without it the flag's value means
  // nothing.
  return ::statx(parentFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, 0, &sx) == 0 &&
         (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

bool IsMountRoot(int fd) {
  struct statx sx {};
  // With AT_EMPTY_PATH the empty name stands for fd itself, so no parent folder is needed.
  return ::statx(fd, "", AT_EMPTY_PATH, 0, &sx) == 0 && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
         (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

}  // namespace tarvelo
