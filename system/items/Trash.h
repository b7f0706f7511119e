#pragma once
// Moving an item to the desktop's trash as the freedesktop.org trash is laid out: its restore
// information written first, then the item itself renamed into the trash from the folder in
// which it was checked, so that exactly the checked item goes (never what a link or a swapped
// folder leads to) and the file managers can put it back where it was. The item's folders are
// reached from the scan root without following links, as for deleting it for good.
#include <ctime>
#include <string>

#include "ItemFolder.h"

namespace tarvelo {

enum class TTrashOutcome {
  Trashed,
  AlreadyGone,
  NoTrash,  // its file system has no trash that can be used: only deleting it for good is left
  Kept,     // refused or failed; the reason says why
};

TTrashOutcome MoveToTrash(const TScannedRoot& root, const std::string& path, std::string& reason);

// The content of the .trashinfo file of an item that was at path (absolute; its bytes need not
// be UTF-8), deleted at the local time when.
std::string TrashInfoText(const std::string& path, std::time_t when);

}  // namespace tarvelo
