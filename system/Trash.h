#pragma once
// Moving an item to the desktop's trash through GIO, on the bytes of its path (Qt's file names
// would turn a byte that is not UTF-8 into another file's name). The item's folders are first
// reached from the scan root without following links, as for deleting it for good.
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

}  // namespace tarvelo
