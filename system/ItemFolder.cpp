/*
 * Turns an absolute path from the scan results into an open parent folder, a name and a fresh
 * status. The path is first checked as text against the root and split into names; then the
 * folders are opened one after another, each relative to the one before. Two further functions
 * tell whether a folder is a mount point, one by name in its parent and one by open descriptor.
 */
#include "ItemFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>


namespace tarvelo {

namespace {

// The names of path below root; false when path is not below root or holds a name that is
// empty, "." or "..".
bool NamesBelow(const std::string& root, const std::string& path, std::vector<std::string_view>& names) {
  // The names are views into path, so path must outlive them. Trailing slashes of root are
  // ignored, but "/" itself stays.
  std::string_view base = root;
  while (base.size() > 1 && base.back() == '/') base.remove_suffix(1);
  std::string_view rest = path;
  if (rest.substr(0, base.size()) != base) return false;
  rest.remove_prefix(base.size());
  if (rest.empty()) return true;  // the root itself
  if (base != "/") {
    // The prefix test alone would accept "/database" for the root "/data"; the next character must
    // be a slash. For the root "/" that slash is already part of base.
    if (rest.empty() || rest[0] != '/') return false;
    rest.remove_prefix(1);
  }
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    if (name.empty() || name == "." || name == "..") return false;
    names.push_back(name);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (slash != std::string_view::npos && rest.empty()) return false;  // a trailing "/"
  }
  return true;
}

TReach Refuse(std::string& reason, std::string text) {
  reason = std::move(text);
  return TReach::Refused;
}

}  // namespace

TReach ReachItem(const std::string& root, const std::string& path, TItemFolder& item,
                 std::string& reason) {
  if (path.empty() || path[0] != '/' || root.empty() || root[0] != '/')
    return Refuse(reason, "not a path on this machine");
  std::vector<std::string_view> names;
  if (!NamesBelow(root, path, names)) return Refuse(reason, "not a path inside the scanned folder");

  TOsError error;
  TFolderHandle folder;
  if (names.empty()) {
    // The scan root: reached from its parent.
    std::string_view base = root;
    while (base.size() > 1 && base.back() == '/') base.remove_suffix(1);
    // "/mnt/data" splits into the parent "/mnt" and the name "data"; for "/data" the slash is at 0
    // and the parent is "/".
    const size_t slash = base.rfind('/');
    if (base == "/") return Refuse(reason, "the root of the file system is never removed");
    folder = OpenFolder(slash == 0 ? std::string("/") : std::string(base.substr(0, slash)), error);
    names.push_back(base.substr(slash + 1));
  } else {
    folder = OpenFolder(root, error);
  }
  // The last name is not opened, as it may be a file or a link: for "a/b/c" the loop opens a and
  // b, and c becomes the item's name. A failed open ends the loop, and the error is sorted out
  // below.
  for (size_t i = 0; folder.IsOpen() && i + 1 < names.size(); ++i) {
    folder = OpenSubfolder(folder, std::string(names[i]).c_str(), error);
    if (error.Value() == ENOTDIR || error.Value() == ELOOP)
      return Refuse(reason, "the folder " + std::string(names[i]) +
                              " on its way is no longer a folder (a link or a file now)");
  }
  if (!folder.IsOpen()) {
    if (error.Value() == ENOENT) return TReach::Gone;
    return Refuse(reason, error.Text());
  }
  // From here on item is partly filled even if the status call fails, so its contents count only
  // when the answer is Reached.
  item.Folder = std::move(folder);
  item.Name = names.back();
  if (::fstatat(item.Fd(), item.Name.c_str(), &item.Status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return TReach::Gone;
    return Refuse(reason, TOsError::Last().Text());
  }
  return TReach::Reached;
}

bool IsMountPoint(int parentFd, const std::string& name, const struct stat& st, dev_t parentDevice) {
  if (!S_ISDIR(st.st_mode)) return false;
  // A different device settles the question without another system call.
  if (st.st_dev != parentDevice) return true;
  // A bind mount of the same file system keeps the device: only the mount flag tells.
  struct statx sx {};
  // The mask says whether the kernel reports this flag at all. Without that, or when statx fails,
  // the answer is false.
  return ::statx(parentFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, 0, &sx) == 0 &&
         (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

bool IsMountRoot(int fd) {
  struct statx sx {};
  // The empty path with AT_EMPTY_PATH asks about the descriptor itself.
  return ::statx(fd, "", AT_EMPTY_PATH, 0, &sx) == 0 &&
         (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

}  // namespace tarvelo
