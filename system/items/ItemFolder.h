#pragma once
// An item of the results reached again on disk for an action: the scan root opened from "/"
// one name at a time and checked to be the folder that was scanned, then the item's folder
// opened from it the same way, never through a symbolic link, so that a folder replaced by a
// link or by another folder after the scan cannot lead an action somewhere else.
#include <sys/stat.h>

#include <string>

#include "RootIdentity.h"
#include "platform/Folder.h"

namespace tarvelo {

// The root of the scan that the items come from.
struct TScannedRoot {
  std::string Path;        // as the results name it: the items' paths begin with it
  TRootIdentity Identity;  // as the scan found it

  TScannedRoot() = default;
  TScannedRoot(std::string path, TRootIdentity identity) : Path(std::move(path)), Identity(std::move(identity)) {}
  // The folder at path as it is now: for trees that the caller has just made or scanned itself.
  TScannedRoot(std::string path) : Path(std::move(path)), Identity(TRootIdentity::Of(Path)) {}
  TScannedRoot(const char* path) : TScannedRoot(std::string(path)) {}
};

struct TItemFolder {
  TFolderHandle Folder;   // the folder that holds the item
  std::string Name;       // the item's name in it
  struct stat Status {};  // the item's own status (a link's, not its target's)
  std::string RealPath;   // the path it was reached by, without links

  int Fd() const { return static_cast<int>(Folder.NativeHandle()); }
};

enum class TReach {
  Reached,  // Fd, Name and Status are set
  Gone,     // the item or one of its folders no longer exists
  Refused,  // the reason says why
};

// path: an absolute path at or below root.Path, as the table builds it. A folder on the way
// that is now a link or a file refuses the item, as does a root that is no longer the scanned
// folder (or could not be identified), and so do paths outside root and "." or ".." names. The
// root itself is reached through its parent.
TReach ReachItem(const TScannedRoot& root, const std::string& path, TItemFolder& item, std::string& reason);

// Whether the folder named name in the open folder parentFd (status st, its parent's device
// parentDevice) is where another file system, or a bind mount, is mounted.
bool IsMountPoint(int parentFd, const std::string& name, const struct stat& st, dev_t parentDevice);
// The same for an open folder.
bool IsMountRoot(int fd);

}  // namespace tarvelo
