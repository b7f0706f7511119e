#pragma once
// The entries of one table grouped by the folder they lie in, each group in the order of the
// exact names (UTF-16 code units, so the bytes of a Linux name as the table keeps them), folders
// after files of the same name. Two tables indexed so can be walked side by side, folder by
// folder, matching children by name without building a path.
#include <span>
#include <vector>

#include "FileTable.h"

namespace tarvelo {

class TChildIndex {
public:
  // Leaves out entries marked Deleted: they vanished after the scan.
  explicit TChildIndex(const TFileTable& table);

  // The entries whose Parent is folder, in the order above; empty for a file.
  std::span<const TFileEntry* const> Children(const TFileEntry* folder) const;
  // The entry that lies in no folder; with several (a table not pruned to one tree), the one
  // that holds the most. Null for an empty table.
  const TFileEntry* Root() const { return TableRoot; }

  // Exact order of two siblings: name, then files before folders, then record number.
  static bool Before(const TFileEntry* a, const TFileEntry* b);

private:
  std::vector<const TFileEntry*> Sorted;  // by parent address, then Before
  const TFileEntry* TableRoot = nullptr;
};

// What an entry counts in a comparison: a folder's total, a file's own size.
inline uint64_t ComparedSize(const TFileEntry* e) { return e ? e->TotalSize : 0; }
// A folder, or an entry that holds others although its record never said it is one.
inline bool HoldsEntries(const TFileEntry* e) { return e->IsFolder() || e->TotalFiles + e->TotalFolders > 0; }

}  // namespace tarvelo
