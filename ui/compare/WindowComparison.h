#pragma once
// A comparison as the window shows it: the baseline's table, the comparison of it with the
// current results, and the lookups the views ask while they paint and sort. The item of each
// node of the current folder model (a file group's is its folder's), the item of a listed
// file, and the gone items, each under the node of the folder it lay in. Built once away from
// the GUI thread, then only read; the sizes are read from the entries when asked, so the
// figures follow the live updates.
#include "FolderModel.h"
#include "ScanEngine.h"
#include "TableCompare.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarvelo {

// One row's change: new size less old, saturated at the ends of int64.
struct TRowChange {
  int64_t Bytes = 0;
  TChangeState State = TChangeState::Same;
};

class TWindowComparison {
public:
  static constexpr uint32_t NoGone = UINT32_MAX;

  // baseline: a scanned table with its totals; current and folders: the results shown, which
  // outlive this object.
  TWindowComparison(std::unique_ptr<TNTFS_FILES> baseline, const TNTFS_FILES& current, const TFolderModel& folders,
                    bool matchRecords);

  const TNTFS_FILES& Baseline() const { return *BaselineScan; }
  const TTableComparison& Table() const { return Compared; }

  // The change of a node of the folder model; a file group's is that of its folder's files.
  TRowChange NodeChange(const TFolderModel& folders, uint32_t node) const;
  // The change of an entry of the current table; Same when it is no item (added later).
  TRowChange EntryChange(const TFileEntry* entry) const;
  // Sort keys: the signed changes as unsigned numbers in the same order.
  std::vector<uint64_t> NodeKeys(const TFolderModel& folders) const;
  std::vector<uint64_t> EntryKeys(const TEntryList& entries) const;
  static uint64_t KeyOf(int64_t change) { return uint64_t(change) ^ (uint64_t(1) << 63); }

  // The gone items lying directly in node's folder, as rows numbered from 0 across all nodes:
  // a node's rows follow each other, largest old size first.
  uint32_t GoneCount(uint32_t node) const;
  uint32_t FirstGone(uint32_t node) const;  // NoGone when the node has none
  uint32_t GoneRows() const { return uint32_t(Gone.size()); }
  uint32_t GoneParent(uint32_t gone) const { return Gone[gone].Parent; }
  const TFileEntry& GoneEntry(uint32_t gone) const { return *Compared.Items[Gone[gone].Item].Old; }

  // Bytes held beside the two tables.
  size_t Bytes() const;

private:
  struct TEntryItem {
    const TFileEntry* Entry;
    uint32_t Item;
  };
  struct TGoneRow {
    uint32_t Parent;  // node
    uint32_t Item;
  };
  TRowChange ItemChange(const TCompareItem& item) const;
  const TCompareItem* ItemOfEntry(const TFileEntry* entry) const;
  std::pair<std::vector<TGoneRow>::const_iterator, std::vector<TGoneRow>::const_iterator> GoneOf(uint32_t node) const;

  std::unique_ptr<TNTFS_FILES> BaselineScan;
  TTableComparison Compared;
  std::vector<TEntryItem> ByEntry;  // items of current entries, by address
  std::vector<uint32_t> NodeItems;  // by node; a group node's is its folder's
  std::vector<uint64_t> OldByNode;  // what each node's row held then: the sort reads no item
  std::vector<TGoneRow> Gone;       // by parent node, then largest old size first
};

// new less old in int64, held at its ends.
int64_t SignedChange(uint64_t newSize, uint64_t oldSize);

}  // namespace tarvelo
