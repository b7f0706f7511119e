#pragma once
// Two scans of one place compared: every item of either table, matched by its full path (the
// exact names, folder by folder from the roots down) and, for two MFT scans of one volume, also
// by the record and sequence numbers of folders, so that a folder renamed or moved is one item
// that moved rather than one gone and one new. Any two tables compare (folder scans, dumps,
// volumes, imports), whatever each root is named: the roots are one item.
//
// Where it is implemented: TableCompare.cpp (CompareTables), ChildIndex.cpp (the walk's order).
#include <cstdint>
#include <vector>

#include "FileTable.h"

namespace tarvelo {

enum class TChangeState : uint8_t { Same, Grown, Shrunk, New, Gone, Moved };

// One item: its entry in the old table, in the new one, or both. Sizes are ComparedSize's.
struct TCompareItem {
  const TFileEntry* Old = nullptr;  // null: new
  const TFileEntry* New = nullptr;  // null: gone
  uint32_t Parent = 0;              // the item of the folder it lies in; the root's is 0, itself
  TChangeState State = TChangeState::Same;

  uint64_t OldSize() const { return Old ? Old->TotalSize() : 0; }
  uint64_t NewSize() const { return New ? New->TotalSize() : 0; }
  // The change, new less old, as a sign and a magnitude: sizes use all 64 bits.
  bool Shrinks() const { return OldSize() > NewSize(); }
  uint64_t ChangeMagnitude() const { return Shrinks() ? OldSize() - NewSize() : NewSize() - OldSize(); }
  // The name this item has where it is listed: the new one, a gone item's old one.
  const TFileEntry* Shown() const { return New ? New : Old; }
};

struct TCompareOptions {
  // Match folders by record and sequence number as well: only for two MFT scans of one volume
  // (MatchesRecords says whether two tables are that).
  bool MatchRecords = false;
};

struct TTableComparison {
  // The roots first, then every folder's items after the item of the folder (so a walk from
  // the last item to the first sees every item before its folder's).
  std::vector<TCompareItem> Items;

  // The item of an entry of the new table; null for an entry that is no item (Deleted).
  const TCompareItem* ForNew(const TFileEntry* entry) const;
  // The gone items that lie directly in the item of a folder of the new table.
  std::vector<uint32_t> GoneIn(const TFileEntry* folder) const;
  // Sorts the lookups above; call it once before them (a listing needs neither).
  void IndexItems();

private:
  std::vector<uint32_t> ByNew;         // items with a new entry, by its address
  std::vector<uint32_t> GoneByParent;  // gone items, by their folder's new entry
};

// The tables need their totals (ComputeTotals) and are only read. Raises TEngineError when
// either holds no root, or more items than 32 bits count.
TTableComparison CompareTables(const TFileTable& oldTable, const TFileTable& newTable, const TCompareOptions& options);

// Both tables are read from MFTs (record numbers name entries) and nothing says that they are
// of different volumes (two known volume serial numbers that differ).
bool MatchesRecords(const TFileTable& a, const TFileTable& b, uint64_t serialA, uint64_t serialB);

const char* ChangeStateName(TChangeState state);

}  // namespace tarvelo
