#pragma once
// The entries of one table grouped by the folder they lie in, each group in the order of the
// exact names (UTF-16 code units, so the bytes of a Linux name as the table keeps them), folders
// after files of the same name. Two tables indexed so can be walked side by side, folder by
// folder, matching children by name without building a path.
#include <cstdint>
#include <span>
#include <vector>

#include "FileTable.h"

namespace tarvelo {

class TChildIndex {
public:
  struct TChild {
    const TFileEntry* Parent;
    uint64_t NameStart;  // the first four code units of the name, the first highest
    const TFileEntry* Entry;
  };
  // The children of one folder.
  class TChildren {
  public:
    TChildren() = default;
    explicit TChildren(std::span<const TChild> children) : Items(children) {}
    size_t size() const { return Items.size(); }
    bool empty() const { return Items.empty(); }
    const TFileEntry* operator[](size_t i) const { return Items[i].Entry; }
    const TFileEntry* front() const { return Items.front().Entry; }

  private:
    std::span<const TChild> Items;
  };

  // Leaves out entries marked Deleted: they vanished after the scan.
  explicit TChildIndex(const TFileTable& table);

  // The entries whose Parent is folder, in the order above; empty for a file.
  TChildren Children(const TFileEntry* folder) const;
  // The entry that lies in no folder; with several (a table not pruned to one tree), the one
  // that holds the most. Null for an empty table.
  const TFileEntry* Root() const { return TableRoot; }

  // Exact order of two siblings: name, then files before folders, then record number.
  static bool Before(const TFileEntry* a, const TFileEntry* b);

private:
  // By parent address, then by Before. The parent and the start of the name beside each entry
  // let the sort and the search compare most pairs without reading either entry.
  std::vector<TChild> Sorted;
  const TFileEntry* TableRoot = nullptr;
};

// What an entry counts in a comparison: a folder's total, a file's own size.
inline uint64_t ComparedSize(const TFileEntry* e) { return e ? e->TotalSize() : 0; }
// A folder, or an entry that holds others although its record never said it is one.
inline bool HoldsEntries(const TFileEntry* e) { return e->IsFolder() || e->TotalFiles() + e->TotalFolders() > 0; }

}  // namespace tarvelo
