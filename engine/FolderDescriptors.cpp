/*
 * Decides which folder descriptors stay open during a scan and opens folders relative to them.
 * Each node goes through Pin, Open and Listed in that order; FdUsers counts who still needs a kept
 * descriptor, and the last release hands it back to the caller for closing.
 */
#include "FolderDescriptors.h"

#include <cerrno>
#include <vector>

#include "platform/PosixListing.h"

namespace tarvelo {

TFolderDescriptors::TFolderDescriptors() : Budget(FolderDescriptorBudget()) {}

void TFolderDescriptors::Pin(TFolderNode* node) {
  if (!node->Parent) return;
  TFolderNode* anchor = node->Parent;
  while (anchor->Fd < 0) anchor = anchor->Parent;  // the root keeps its descriptor
  if (anchor != node->Parent) ++anchor->FdUsers;  // the parent counts its subfolders already
  node->Anchor = anchor;
}

int TFolderDescriptors::Open(const TFolderNode* node, int& error) {
  if (!node->Parent) {
    const int fd = OpenFolder(node->Name);
    error = fd < 0 ? errno : 0;
    return fd;
  }
  thread_local std::vector<const TFolderNode*> chain;
  chain.clear();
  // Gathered from the node upwards, then opened in reverse from the anchor down; each step closes
  // the descriptor before it, but never the anchor's, which others share.
  for (const TFolderNode* n = node; n != node->Anchor; n = n->Parent) chain.push_back(n);
  const int anchorFd = node->Anchor->Fd;
  int fd = anchorFd;
  for (size_t i = chain.size(); i-- > 0;) {
    const int next = OpenSubfolder(fd, chain[i]->Name.c_str());
    // Read before CloseFolder, which could change errno.
    error = next < 0 ? errno : 0;
    if (fd != anchorFd) CloseFolder(fd);
    if (next < 0) return -1;
    fd = next;
  }
  return fd;
}

TFolderDescriptors::TToClose TFolderDescriptors::Listed(TFolderNode* node, int fd,
                                                       size_t subfolders) {
  TToClose toClose;
  const bool isRoot = !node->Parent;
  if (fd >= 0 && subfolders > 0 && (Kept < Budget || isRoot)) {
    node->Fd = fd;
    // The root's extra user keeps it open: with 3 subfolders it starts at 4 and is still at 1 when
    // they are listed.
    node->FdUsers = static_cast<uint32_t>(subfolders) + (isRoot ? 1 : 0);
    ++Kept;
  } else {
    toClose.Fds[0] = fd;
  }
  if (node->Anchor) toClose.Fds[1] = Unpin(node->Anchor);
  node->Anchor = nullptr;
  return toClose;
}

int TFolderDescriptors::Unpin(TFolderNode* anchor) {
  if (--anchor->FdUsers > 0) return -1;
  return Forget(anchor);
}

int TFolderDescriptors::Forget(TFolderNode* node) {
  const int fd = node->Fd;
  if (fd < 0) return -1;
  node->Fd = -1;
  node->FdUsers = 0;
  --Kept;
  return fd;
}

}  // namespace tarvelo
