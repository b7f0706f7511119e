#pragma once
// What the change notifier reports: deletions and folder changes at paths in the form that the
// file table's FullPath gives them, and how far its watches reach.
#include <cstdint>
#include <string>

namespace tarvelo {

enum TChangeFlags : uint32_t {
  ChangeItemDeleted = 0x1,    // a file or folder was deleted or moved away from Path
  ChangeIsFolder = 0x2,       // with ChangeItemDeleted: it was a folder ("folder removed")
  ChangeFolderUpdated = 0x4,  // the contents of the folder at Path changed
  ChangeAllFolders = 0x8,     // with ChangeFolderUpdated: events were lost, check every folder
  ChangeStarted = 0x10,       // the watches are in place (or failed): see the notifier's status
};

struct TChangeEvent {
  uint32_t Flags = 0;
  std::u16string Path;
};

// How the watches were set up, known once the notifier reports ChangeStarted.
struct TNotifyStatus {
  bool Off = false;         // nothing is watched; Error tells why
  std::string Error;        // the system's text for the error that stopped the setup
  bool Fanotify = false;    // some file system below the root is followed as a whole
  bool Inotify = false;     // some folders are followed by inotify watches
  uint64_t Folders = 0;     // folders handed to the notifier, the root included
  uint64_t Covered = 0;     // of those, the folders whose changes are seen
  bool WatchLimit = false;  // inotify watches stopped at the user's limit before all were placed
};

}  // namespace tarvelo
