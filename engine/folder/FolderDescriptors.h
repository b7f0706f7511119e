#pragma once
// The folder handles of one scan. A folder keeps its handle while subfolders remain to be
// opened through it, as long as the budget allows (the root always does); a folder whose
// parent did not keep one is opened name by name from the nearest ancestor that did. So paths
// of any length open, no link is followed on the way, and the open handles stay bounded.
// Not synchronised: the look-ahead calls everything but Open under its lock.
#include <cstddef>

#include "FolderNode.h"

namespace tarvelo {

class TFolderDescriptors {
public:
  // Handles no longer needed, closed when this goes out of scope (outside the lock).
  struct TToClose {
    TFolderHandle Handles[2];
    bool Empty() const { return !Handles[0].IsOpen() && !Handles[1].IsOpen(); }
  };

  TFolderDescriptors();
  // Chooses the handle that node will be opened from and holds it open until Listed.
  void Pin(TFolderNode* node);
  // Opens the pinned node (the root by its path); a closed handle and the reason on failure.
  static TFolderHandle Open(const TFolderNode* node, TOsError& error);
  // After node was listed: keeps its handle for its subfolders or gives it up, and releases the
  // pin. Returns the handles that are no longer needed.
  TToClose Listed(TFolderNode* node, TFolderHandle handle, size_t subfolders);
  // The handle that a node left by the walk still holds (closed if none).
  TFolderHandle Forget(TFolderNode* node);

private:
  TFolderHandle Unpin(TFolderNode* anchor);

  unsigned Kept = 0;
  unsigned Budget;
};

}  // namespace tarvelo
