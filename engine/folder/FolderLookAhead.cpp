#include "FolderLookAhead.h"

#include <algorithm>
#include <cstring>

#include "EngineError.h"
#include "TextConv.h"

namespace tarvelo {

namespace {
// Bounds of the look-ahead. Many small listings may wait while the walk waits for a large one,
// so the count is generous; the memory they hold is what is bounded tightly.
constexpr size_t MaxAheadFolders = 4096;
constexpr size_t MaxAheadBytes = size_t(4) << 20;
// Helpers held back by a full look-ahead start again once the walk has taken half of it, so
// that they are woken once per many listings rather than for every one.
constexpr size_t ResumeAheadFolders = MaxAheadFolders / 2;
constexpr size_t ResumeAheadBytes = MaxAheadBytes / 2;
// Listing buffers kept for reuse, in all; a buffer that a huge folder made large is freed.
constexpr size_t MaxFreeBytes = size_t(256) << 10;

// True when the depth-first walk reaches a before b.
bool ReachedBefore(const TFolderNode* a, const TFolderNode* b) {
  const TFolderNode* x = a;
  const TFolderNode* y = b;
  while (x->Depth > y->Depth) x = x->Parent;
  while (y->Depth > x->Depth) y = y->Parent;
  if (x == y) return a->Depth < b->Depth;  // one lies below the other
  while (x->Parent != y->Parent) x = x->Parent, y = y->Parent;
  return x->Index < y->Index;
}

// Heap order for std::push_heap and friends: the node reached first comes to the front.
bool ReachedLater(const TFolderNode* a, const TFolderNode* b) { return ReachedBefore(b, a); }

const TListingRules DefaultRules;

std::string NodePath(const TFolderNode* node) {
  std::string path = node->Name;
  for (const TFolderNode* a = node->Parent; a; a = a->Parent) path = a->Name + "/" + path;
  return path;
}

// What the listing of node needs to know of the folder; its path only for exclusions by path.
TListedFolder ListedFolder(const TFolderNode* node, const TListingRules& rules) {
  TListedFolder where{node->Device, {}};
  if (!rules.Exclusions().HasPathPatterns()) return where;
  where.PathPrefix = ToUtf16(NodePath(node));
  if (where.PathPrefix.empty() || where.PathPrefix.back() != u'/') where.PathPrefix += u'/';
  return where;
}
}  // namespace

TFolderLookAhead::TFolderLookAhead(const std::string& rootPath, unsigned helpers, const TListingRules* rules,
                                   uint64_t rootDevice)
    : Rules(rules ? *rules : DefaultRules) {
  RootNode = NewNode(nullptr, 0, rootPath.c_str(), rootDevice);
  Waiting.push_back(RootNode);
  for (unsigned i = 0; i < helpers; ++i) Helpers.emplace_back([this] { HelperLoop(); });
}

TFolderLookAhead::~TFolderLookAhead() { Stop(); }

void TFolderLookAhead::Stop() {
  {
    std::lock_guard guard(Lock);
    if (Stopping) return;
    Stopping = true;
  }
  WorkReady.notify_all();
  for (std::thread& helper : Helpers) helper.join();
  Helpers.clear();
}

void TFolderLookAhead::HelperLoop() {
  std::unique_lock lock(Lock);
  while (!Stopping) {
    if (TFolderNode* node = ClaimNext()) {
      ++AheadCount;
      ListNode(node, lock, true);
      continue;
    }
    if (!Waiting.empty()) HelpersHeldBack = true;
    ++IdleHelpers;
    WorkReady.wait(lock);
    --IdleHelpers;
  }
}

bool TFolderLookAhead::HasRoom() const { return AheadCount < MaxAheadFolders && AheadBytes < MaxAheadBytes; }

TFolderNode* TFolderLookAhead::ClaimNext() {
  if (Waiting.empty() || !HasRoom()) return nullptr;
  std::pop_heap(Waiting.begin(), Waiting.end(), ReachedLater);
  TFolderNode* node = Waiting.back();
  Waiting.pop_back();
  Claim(node);
  return node;
}

void TFolderLookAhead::Claim(TFolderNode* node) {
  node->State = TFolderNode::TState::Listing;
  Descriptors.Pin(node);
}

void TFolderLookAhead::RemoveWaiting(TFolderNode* node) {
  // The walk always needs the waiting node that it reaches first, which is the heap's front.
  if (Waiting.front() == node) {
    std::pop_heap(Waiting.begin(), Waiting.end(), ReachedLater);
    Waiting.pop_back();
    return;
  }
  Waiting.erase(std::find(Waiting.begin(), Waiting.end(), node));
  std::make_heap(Waiting.begin(), Waiting.end(), ReachedLater);
}

const TFolderListing& TFolderLookAhead::Take(TFolderNode* node) {
  std::unique_lock lock(Lock);
  RecycleTaken();
  if (node->State == TFolderNode::TState::Waiting) {
    RemoveWaiting(node);
    Claim(node);
    ListNode(node, lock, false);
  } else {
    WaitUntilListed(lock, node);
    --AheadCount;
    AheadBytes -= node->Listing->Bytes();
    if (HelpersHeldBack && AheadCount <= ResumeAheadFolders && AheadBytes <= ResumeAheadBytes) {
      HelpersHeldBack = false;
      WorkReady.notify_all();
    }
  }
  node->State = TFolderNode::TState::Taken;
  Taken = std::move(node->Listing);
  if (node->Error) std::rethrow_exception(node->Error);
  // Out of a resource, the rest of the tree would come out incomplete too: the scan fails.
  // Other errors leave one folder unread, which the walk counts.
  if (Taken->Error.IsResourceShortage())
    throw TEngineError("Could not list " + NodePath(node) + ": " + Taken->Error.Text());
  return *Taken;
}

// Rather than sit idle, the walk lists ahead itself; it sleeps only when there is nothing to list.
void TFolderLookAhead::WaitUntilListed(std::unique_lock<std::mutex>& lock, TFolderNode* node) {
  while (node->State != TFolderNode::TState::Listed) {
    if (TFolderNode* other = ClaimNext()) {
      ++AheadCount;
      ListNode(other, lock, true);
      continue;
    }
    WalkWaitsFor = node;
    ListingReady.wait(lock);
    WalkWaitsFor = nullptr;
  }
}

// The walk's last listing and the nodes it has left go back for reuse.
void TFolderLookAhead::RecycleTaken() {
  if (Taken && FreeBytes + Taken->Bytes() <= MaxFreeBytes) {
    Taken->Clear();
    FreeBytes += Taken->Bytes();
    FreeListings.push_back(std::move(Taken));
  }
  Taken.reset();
  for (TFolderNode* node : LeftNodes) {
    Descriptors.Forget(node);  // the root's, or subfolders left after a cancel
    FreeNodes.push_back(node);
  }
  LeftNodes.clear();
}

// Called and returns with the lock held; lists without it. Never throws: a failure is kept in
// node->Error for the walk, which raises it when it takes the node.
void TFolderLookAhead::ListNode(TFolderNode* node, std::unique_lock<std::mutex>& lock, bool byHelper) {
  std::unique_ptr<TFolderListing> listing = NewListing();
  lock.unlock();
  TOsError error;
  TFolderHandle handle;
  try {
    handle = TFolderDescriptors::Open(node, error);
    ReadFolderListing(handle, error, *listing, Rules, ListedFolder(node, Rules));
  } catch (...) {
    node->Error = std::current_exception();
  }
  if (listing->EnterNames.empty()) handle.Close();  // nothing will be opened through it
  lock.lock();
  auto toClose = Publish(node, std::move(handle), std::move(listing), byHelper);
  if (toClose.Empty()) return;
  lock.unlock();
  toClose = {};
  lock.lock();
}

// With the lock held: the listing becomes the walk's to take, its subfolders wait to be listed.
// Returns the descriptors that are no longer needed, to be closed without the lock.
TFolderDescriptors::TToClose TFolderLookAhead::Publish(TFolderNode* node, TFolderHandle handle,
                                                       std::unique_ptr<TFolderListing> listing, bool byHelper) {
  try {
    AddSubfolders(node, *listing);
  } catch (...) {
    node->Error = std::current_exception();
  }
  auto toClose = Descriptors.Listed(node, std::move(handle), listing->Subfolders.size());
  if (byHelper) AheadBytes += listing->Bytes();
  node->Listing = std::move(listing);
  node->State = TFolderNode::TState::Listed;
  if (node == WalkWaitsFor) ListingReady.notify_one();
  return toClose;
}

void TFolderLookAhead::AddSubfolders(TFolderNode* node, TFolderListing& listing) {
  const char* name = listing.EnterNames.data();
  const char* end = name + listing.EnterNames.size();
  for (uint32_t index = 0; name < end; ++index, name += std::strlen(name) + 1) {
    TFolderNode* child = NewNode(node, index, name, listing.EnterDevices[index]);
    listing.Subfolders.push_back(child);
    Waiting.push_back(child);
    std::push_heap(Waiting.begin(), Waiting.end(), ReachedLater);
  }
  if (!HasRoom()) return;
  for (size_t i = std::min<size_t>(listing.Subfolders.size(), IdleHelpers); i > 0; --i) WorkReady.notify_one();
}

TFolderNode* TFolderLookAhead::NewNode(TFolderNode* parent, uint32_t index, const char* name, uint64_t device) {
  TFolderNode* node;
  if (FreeNodes.empty()) {
    node = &Nodes.emplace_back();
  } else {
    node = FreeNodes.back();
    FreeNodes.pop_back();
  }
  node->Parent = parent;
  node->Depth = parent ? parent->Depth + 1 : 0;
  node->Index = index;
  node->Name.assign(name);
  node->Device = device;
  node->Handle.Close();
  node->HandleUsers = 0;
  node->Anchor = nullptr;
  node->State = TFolderNode::TState::Waiting;
  node->Listing.reset();
  node->Error = nullptr;
  return node;
}

std::unique_ptr<TFolderListing> TFolderLookAhead::NewListing() {
  if (FreeListings.empty()) return std::make_unique<TFolderListing>();
  std::unique_ptr<TFolderListing> listing = std::move(FreeListings.back());
  FreeListings.pop_back();
  FreeBytes -= listing->Bytes();
  return listing;
}

}  // namespace tarvelo
