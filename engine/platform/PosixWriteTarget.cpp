/*
 * Walks a path's symbolic links one by one to the name that would really be written, noting each
 * link's owner. Links of other users must then pass an ownership rule, and the folder is tested
 * for write access. The result carries a refusal text or a folder error when a test fails.
 */
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "WriteTarget.h"

namespace tarvelo {

namespace {

constexpr int MaxLinks = 40;  // as the kernel's own limit

bool ReadLink(const std::string& path, std::string& text) {
  text.assign(PATH_MAX, '\0');
  const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
  // A text that fills the whole buffer may have been cut off, so it counts as a failure.
  if (n < 0 || static_cast<size_t>(n) >= text.size()) return false;
  text.resize(static_cast<size_t>(n));
  return true;
}

}  // namespace

TWriteTarget ResolveWriteTarget(const std::string& target) {
  TWriteTarget result{target, {}, {}};
  std::vector<uid_t> linkOwners;
  struct stat end {};
  bool exists = false;
  while ((exists = ::lstat(result.Path.c_str(), &end) == 0) && S_ISLNK(end.st_mode)) {
    std::string text;
    if (linkOwners.size() == MaxLinks || !ReadLink(result.Path, text)) {
      result.Refusal = "its symbolic links cannot be followed to their end";
      return result;
    }
    linkOwners.push_back(end.st_uid);
    // A relative link text counts from the folder of the link itself.
    result.Path = text.rfind('/', 0) == 0 ? text : FolderOfPath(result.Path) + text;
  }
  std::string folder = FolderOfPath(result.Path);
  if (folder.empty()) folder = ".";
  struct stat folderStatus {};
  const bool folderKnown = ::stat(folder.c_str(), &folderStatus) == 0;
  for (const uid_t owner : linkOwners) {
    if (owner == ::geteuid() || owner == 0) continue;
    // After a failed lstat, end can still describe the previous link, so exists is tested first.
    if (exists && end.st_uid == owner && folderKnown && folderStatus.st_uid == owner) continue;
    result.Refusal = "it is a symbolic link of another user to " + result.Path +
                     ", which is not that user's file in that user's folder";
    return result;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0 || ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    result.FolderError = TOsError::Last();
  return result;
}

}  // namespace tarvelo
