#pragma once
// Lists folders ahead of the folder scan on helper threads. The scan walks the tree depth first
// and takes every folder's listing in its own order, so the table comes out exactly as a walk
// on one thread makes it. The helpers always list the waiting folder that the walk reaches
// first, and pause while a bounded number of listings waits to be taken, so that memory stays
// small however large the tree is.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FolderDescriptors.h"
#include "FolderListing.h"
#include "FolderNode.h"
#include "ListingRules.h"

namespace tarvelo {

class TFolderLookAhead {
public:
  // rules (none: the defaults) decide what is left out; they outlive the look-ahead. rootDevice:
  // the device of the root's file system.
  TFolderLookAhead(const std::string& rootPath, unsigned helpers, const TListingRules* rules = nullptr,
                   uint64_t rootDevice = 0);
  ~TFolderLookAhead();
  TFolderLookAhead(const TFolderLookAhead&) = delete;
  TFolderLookAhead& operator=(const TFolderLookAhead&) = delete;

  TFolderNode* Root() const { return RootNode; }
  // The listing of node, from a helper or read on the spot. The walk takes each node once, after
  // its parent; the listing stays valid until the next Take. Raises when the process ran out
  // of a resource; a folder that could not be read comes with its Error set.
  const TFolderListing& Take(TFolderNode* node);
  // The walk has left node and everything below it.
  void Leave(TFolderNode* node) { LeftNodes.push_back(node); }
  // Ends the helpers; nodes not taken yet are not listed any more.
  void Stop();

private:
  void HelperLoop();
  bool HasRoom() const;
  TFolderNode* ClaimNext();
  void Claim(TFolderNode* node);
  void RemoveWaiting(TFolderNode* node);
  void WaitUntilListed(std::unique_lock<std::mutex>& lock, TFolderNode* node);
  void RecycleTaken();
  void ListNode(TFolderNode* node, std::unique_lock<std::mutex>& lock, bool byHelper);
  TFolderDescriptors::TToClose Publish(TFolderNode* node, TFolderHandle handle, std::unique_ptr<TFolderListing> listing,
                                       bool byHelper);
  void AddSubfolders(TFolderNode* node, TFolderListing& listing);
  TFolderNode* NewNode(TFolderNode* parent, uint32_t index, const char* name, uint64_t device);
  std::unique_ptr<TFolderListing> NewListing();

  std::mutex Lock;
  std::condition_variable WorkReady;     // helpers: a node waits and there is room ahead
  std::condition_variable ListingReady;  // the walk: the node it waits for is listed
  std::vector<std::thread> Helpers;
  unsigned IdleHelpers = 0;
  bool HelpersHeldBack = false;  // a helper sleeps because the look-ahead is full
  bool Stopping = false;
  const TListingRules& Rules;

  std::deque<TFolderNode> Nodes;
  std::vector<TFolderNode*> FreeNodes;
  TFolderNode* RootNode = nullptr;
  std::vector<TFolderNode*> Waiting;  // a heap: the node the walk reaches first in front
  TFolderNode* WalkWaitsFor = nullptr;
  std::vector<TFolderNode*> LeftNodes;    // the walk's, recycled at its next Take
  std::unique_ptr<TFolderListing> Taken;  // the walk's last listing, recycled at its next Take

  std::vector<std::unique_ptr<TFolderListing>> FreeListings;
  size_t FreeBytes = 0;   // their capacity
  size_t AheadCount = 0;  // listed or being listed by helpers, not taken yet
  size_t AheadBytes = 0;  // the capacity of the listings that helpers have listed

  TFolderDescriptors Descriptors;
};

}  // namespace tarvelo
