#pragma once
// Deleting the chosen items, to the trash or for good, one after the other on whatever thread
// runs it. The thread that shows the progress reads the counters and may set Cancel.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "RemoveTree.h"

namespace tarvelo {

enum class TDeleteOutcome {
  Gone,         // removed or trashed entirely
  AlreadyGone,  // not there any more
  Partly,       // a folder of which only some contents went
  Kept,         // nothing removed (the failures say why)
  NoTrash,      // its file system has no usable trash: nothing done
};

struct TDeleteRun {
  TScannedRoot Root;               // the scan root: items are reached from it
  std::vector<std::string> Paths;  // absolute paths at or below Root
  bool Recycle = false;
  std::function<void(const std::string& path)> BeforeItem;  // on the worker, before each item (tests)

  TRemoveProgress Progress;              // Cancel, and the entries removed for good so far
  std::atomic<size_t> ItemsDone{0};      // of Paths
  std::vector<TDeleteOutcome> Outcomes;  // one per path handled, in order
  std::vector<TRemoveFailure> Failures;
};

void RunDelete(TDeleteRun& run);

}  // namespace tarvelo
