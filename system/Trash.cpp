/*
 * Reaches the item name by name from the scan root, refuses mount points, then lets GIO trash it
 * and translates GIO's error into an outcome.
 */
#include "Trash.h"

#include <gio/gio.h>

#include "ItemFolder.h"

namespace tarvelo {

TTrashOutcome MoveToTrash(const TScannedRoot& root, const std::string& path, std::string& reason) {
  {
    // The inner block ends item's life, and with it the use of its folder, before GIO starts.
    TItemFolder item;
    switch (ReachItem(root, path, item, reason)) {
      case TReach::Gone:
        return TTrashOutcome::AlreadyGone;
      case TReach::Refused:
        return TTrashOutcome::Kept;
      case TReach::Reached:
        break;
    }
    struct stat parent {};
    // The parent's device number is what the item's own is compared with.
    if (::fstat(item.Fd(), &parent) != 0 || IsMountPoint(item.Fd(), item.Name, item.Status, parent.st_dev)) {
      reason = "busy: another file system is mounted there (never entered or removed)";
      return TTrashOutcome::Kept;
    }
  }
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool trashed = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (trashed) return TTrashOutcome::Trashed;
  // On failure GIO has set error; its message is copied into reason before the error is freed.
  const TTrashOutcome outcome = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)       ? TTrashOutcome::AlreadyGone
                                : g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED) ? TTrashOutcome::NoTrash
                                                                                               : TTrashOutcome::Kept;
  reason = error->message;
  g_error_free(error);
  return outcome;
}

}  // namespace tarvelo
