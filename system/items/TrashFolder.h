#pragma once
// The trash folder that takes an item, as the desktops share it: the user's own trash for the
// file system of the home folder, else $topdir/.Trash/$uid (.Trash sticky and not a link) or
// $topdir/.Trash-$uid at the top of the item's own mount. Made where it is missing; found by
// descriptor from the item's folder, so that an item is only ever renamed within one mount.
#include <sys/stat.h>

#include <string>

#include "platform/Folder.h"

namespace tarvelo {

struct TTrashFolder {
  TFolderHandle Info;   // the .trashinfo files
  TFolderHandle Files;  // the items themselves

  int InfoFd() const { return static_cast<int>(Info.NativeHandle()); }
  int FilesFd() const { return static_cast<int>(Files.NativeHandle()); }
};

enum class TTrashFind {
  Found,
  None,    // the file system has no trash that can be used (the reason says why)
  Failed,  // there is one but it could not be opened or made (the reason says why)
};

// The trash for an item in the open folder folderFd, on device device.
TTrashFind FindTrashFolder(int folderFd, dev_t device, TTrashFolder& trash, std::string& reason);

}  // namespace tarvelo
