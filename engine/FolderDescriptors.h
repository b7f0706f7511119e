#pragma once
// The folder descriptors of one scan. A folder keeps its descriptor while subfolders remain to
// be opened through it, as long as the budget allows (the root always does); a folder whose
// parent did not keep one is opened name by name from the nearest ancestor that did. So paths
// of any length open, no link is followed on the way, and the open descriptors stay bounded.
// Not synchronised: the look-ahead calls everything but Open under its lock.
#include <cstddef>

#include "FolderNode.h"

namespace tarvelo {

class TFolderDescriptors {
 public:
  struct TToClose {
    int Fds[2] = {-1, -1};
  };

  TFolderDescriptors();
  // Chooses the descriptor that node will be opened from and holds it open until Listed.
  void Pin(TFolderNode* node);
  // Opens the pinned node (the root by its path); -1 and the errno in error on failure.
  static int Open(const TFolderNode* node, int& error);
  // After node was listed: keeps fd for its subfolders or gives it up, and releases the pin.
  // Returns the descriptors that are no longer needed, for the caller to close.
  TToClose Listed(TFolderNode* node, int fd, size_t subfolders);
  // The descriptor that a node left by the walk still holds, or -1.
  int Forget(TFolderNode* node);

 private:
  int Unpin(TFolderNode* anchor);

  unsigned Kept = 0;
  unsigned Budget;
};

}  // namespace tarvelo
