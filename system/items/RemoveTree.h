#pragma once
// Deleting an item for good: a file or link is unlinked, a folder emptied and removed, all by
// descriptor from the scan root. Links are unlinked, never followed; another file system (or a
// bind mount) inside a folder is neither entered nor removed. Memory and open descriptors grow
// with the depth of the tree, not with the number of its files.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "ItemFolder.h"

namespace tarvelo {

struct TRemoveFailure {
  std::string Path;
  std::string Reason;
};

enum class TRemoveOutcome {
  Gone,         // removed entirely
  AlreadyGone,  // not there any more when its removal began
  Partly,       // some of a folder's contents went, the folder itself stays
  Kept,         // nothing was removed
};

// Shared with the thread that shows the progress.
struct TRemoveProgress {
  std::atomic<bool> Cancel{false};
  std::atomic<uint64_t> Removed{0};  // files, links and folders removed so far
};

// Removes path (absolute, at or below root.Path). What stays is listed in failures with the
// reason; a cancel stops at the next entry.
TRemoveOutcome RemoveTree(const TScannedRoot& root, const std::string& path, TRemoveProgress& progress,
                          std::vector<TRemoveFailure>& failures);

}  // namespace tarvelo
