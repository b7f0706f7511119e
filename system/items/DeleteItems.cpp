/*
 * Handles the chosen paths in order, each through the trash or through RemoveTree, and reduces
 * both kinds of result to one outcome type.
 */
#include "DeleteItems.h"

#include "Trash.h"

namespace tarvelo {

namespace {

TDeleteOutcome FromRemove(TRemoveOutcome outcome) {
  switch (outcome) {
    case TRemoveOutcome::Gone: return TDeleteOutcome::Gone;
    case TRemoveOutcome::AlreadyGone: return TDeleteOutcome::AlreadyGone;
    case TRemoveOutcome::Partly: return TDeleteOutcome::Partly;
    case TRemoveOutcome::Kept: break;
  }
  return TDeleteOutcome::Kept;
}

// Only Kept records a failure. NoTrash is left to its outcome, so the caller can offer to delete
// for good.
TDeleteOutcome Trash(TDeleteRun& run, const std::string& path) {
  std::string reason;
  switch (MoveToTrash(run.Root, path, reason)) {
    case TTrashOutcome::Trashed: return TDeleteOutcome::Gone;
    case TTrashOutcome::AlreadyGone: return TDeleteOutcome::AlreadyGone;
    case TTrashOutcome::NoTrash: return TDeleteOutcome::NoTrash;
    case TTrashOutcome::Kept: break;
  }
  run.Failures.push_back({path, reason});
  return TDeleteOutcome::Kept;
}

}  // namespace

void RunDelete(TDeleteRun& run) {
  run.Outcomes.reserve(run.Paths.size());
  for (const std::string& path : run.Paths) {
    if (run.BeforeItem) run.BeforeItem(path);
    // Checked after the hook, so a Cancel set there still spares this item. After a cancel
    // Outcomes is shorter than Paths.
    if (run.Progress.Cancel) break;
    run.Outcomes.push_back(run.Recycle ? Trash(run, path)
                                       : FromRemove(RemoveTree(run.Root, path, run.Progress, run.Failures)));
    ++run.ItemsDone;
  }
}

}  // namespace tarvelo
