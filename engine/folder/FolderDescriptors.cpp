/*
 * Keeps the folder handles through which the scan opens subfolders, counting for each how many
 * opens still depend on it. A node is pinned to an open ancestor, opened from there name by name,
 * then handed to Listed, which may keep its handle and releases the pin.
 */
#include "FolderDescriptors.h"

#include <vector>

namespace tarvelo {

TFolderDescriptors::TFolderDescriptors() : Budget(FolderHandleBudget()) {}

void TFolderDescriptors::Pin(TFolderNode* node) {
  if (!node->Parent) return;
  TFolderNode* anchor = node->Parent;
  while (!anchor->Handle.IsOpen()) anchor = anchor->Parent;  // the root keeps its handle
  // Listed counted the parent's direct subfolders in advance; a more distant anchor needs one more
  // user, which Unpin takes off again.
  if (anchor != node->Parent) ++anchor->HandleUsers;         // the parent counts its subfolders already
  node->Anchor = anchor;
}

TFolderHandle TFolderDescriptors::Open(const TFolderNode* node, TOsError& error) {
  if (!node->Parent) return OpenFolder(node->Name, error);
  thread_local std::vector<const TFolderNode*> chain;
  chain.clear();
  // With the anchor at a and the node at a/b/c, the chain holds c, b and is opened backwards: b,
  // then c.
  for (const TFolderNode* n = node; n != node->Anchor; n = n->Parent) chain.push_back(n);
  TFolderHandle current;
  const TFolderHandle* from = &node->Anchor->Handle;
  for (size_t i = chain.size(); i-- > 0;) {
    TFolderHandle next = OpenSubfolder(*from, chain[i]->Name.c_str(), error);
    if (!next.IsOpen()) return {};
    current = std::move(next);
    from = &current;
  }
  return current;
}

TFolderDescriptors::TToClose TFolderDescriptors::Listed(TFolderNode* node, TFolderHandle handle, size_t subfolders) {
  TToClose toClose;
  const bool isRoot = !node->Parent;
  if (handle.IsOpen() && subfolders > 0 && (Kept < Budget || isRoot)) {
    node->Handle = std::move(handle);
    // The root's extra user keeps its handle open: with 3 subfolders it starts at 4 and stays at 1
    // until Forget.
    node->HandleUsers = static_cast<uint32_t>(subfolders) + (isRoot ? 1 : 0);
    ++Kept;
  } else {
    toClose.Handles[0] = std::move(handle);
  }
  if (node->Anchor) toClose.Handles[1] = Unpin(node->Anchor);
  node->Anchor = nullptr;
  return toClose;
}

TFolderHandle TFolderDescriptors::Unpin(TFolderNode* anchor) {
  if (--anchor->HandleUsers > 0) return {};
  return Forget(anchor);
}

TFolderHandle TFolderDescriptors::Forget(TFolderNode* node) {
  if (!node->Handle.IsOpen()) return {};
  node->HandleUsers = 0;
  --Kept;
  return std::move(node->Handle);
}

}  // namespace tarvelo
