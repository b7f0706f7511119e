#pragma once
// An item of the results reached again on disk for an action: its folder opened from the scan
// root one name at a time, never through a symbolic link, so that a folder replaced by a link
// after the scan cannot lead an action somewhere else.
#include <sys/stat.h>

#include <string>

#include "platform/Folder.h"

namespace tarvelo {

struct TItemFolder {
  TFolderHandle Folder;   // the folder that holds the item
  std::string Name;       // the item's name in it
  struct stat Status {};  // the item's own status (a link's, not its target's)

  int Fd() const { return static_cast<int>(Folder.NativeHandle()); }
};

enum class TReach {
  Reached,  // Fd, Name and Status are set
  Gone,     // the item or one of its folders no longer exists
  Refused,  // the reason says why
};

// path: an absolute path at or below root, as the table builds it. A folder on the way that is
// now a link or a file refuses the item, as do paths outside root and "." or ".." names. The
// root itself is reached through its parent, opened by path as the scan opened the root.
TReach ReachItem(const std::string& root, const std::string& path, TItemFolder& item,
                 std::string& reason);

// Whether the folder named name in the open folder parentFd (status st, its parent's device
// parentDevice) is where another file system, or a bind mount, is mounted.
bool IsMountPoint(int parentFd, const std::string& name, const struct stat& st, dev_t parentDevice);
// The same for an open folder.
bool IsMountRoot(int fd);

}  // namespace tarvelo
