#pragma once
// The window's state of the live updates: the path lookup into the tree, the check that what an
// event names is gone from disk, the refresh's schedule, the sweep that checks every folder after lost events, and what
// the handlers cost.
#include "ExistenceCheck.h"
#include "NodeLookup.h"
#include "RefreshSchedule.h"

#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvelo {

struct TLiveUpdates {
  static constexpr int SliceMilliseconds = 20;
  static constexpr int ViewportMilliseconds = 100;  // at most 10 repaints a second
  // Existence checks gather this long before they go to the checker's thread together: a
  // trickle of events costs one wake-up of it per batch, not per event.
  static constexpr int CheckBatchMilliseconds = 10;

  TNodeLookup Lookup;
  std::unique_ptr<TExistenceChecker> Checker;  // tagged with the nodes that events name
  TRefreshSchedule Refresh;
  std::vector<TFileEntry*> Unsummed;        // marked since the last refresh, still in the totals
  uint32_t SweepNext = TTreeNodes::NoNode;  // the next node of a running sweep
  QTimer* SweepTimer = nullptr;
  QTimer* CheckFlush = nullptr;
  QTimer* ViewportTimer = nullptr;

  // Main-thread work of the handlers and refreshes since the notifications started.
  uint64_t Events = 0;
  uint64_t Refreshes = 0;
  int64_t HandlerNanoseconds = 0;
  int64_t RefreshNanoseconds = 0;
};

}  // namespace tarvelo
