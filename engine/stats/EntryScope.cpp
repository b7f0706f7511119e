#include "EntryScope.h"

namespace tarvelo {

bool TEntryScope::FolderCounts(const TFileEntry* folder) {
  if (!folder) return !Scope;
  TSlot& slot = Cache[SlotOf(folder)];
  if (slot.Folder == folder) return slot.Counts;
  const bool counts = Walk(folder);
  slot = {folder, counts};
  return counts;
}

bool TEntryScope::Walk(const TFileEntry* folder) {
  // Up the chain until the scope, a deleted folder, a folder already answered or the top. A
  // second pointer at half the speed meets the first only inside a cycle of parents, which
  // leads to no scope.
  const TFileEntry* slow = folder;
  uint64_t steps = 0;
  for (const TFileEntry* a = folder; a; a = a->Parent) {
    if (a->Deleted) return false;
    if (a == Scope) return true;
    if (a != folder) {
      const TSlot& slot = Cache[SlotOf(a)];
      if (slot.Folder == a) return slot.Counts;
    }
    if (++steps % 2 == 0) slow = slow->Parent;
    if (a->Parent && a->Parent == slow) return !Scope;
  }
  return !Scope;
}

}  // namespace tarvelo
