#pragma once
// The folder model of a scan's results: the folders and files of the table as nodes in compact
// arrays, no object per node, 28 bytes per node. A node is a number; its parent, its row among
// its siblings, its level, its entry and its children are found in O(1). Built once per scan
// from the tree-ordered file table (on the scan's thread) and kept beside the table; every view
// of the folders (the tree first) reads this one model. A folder with many files holds them
// in a file group node of their own, as the tree shows them. Plain C++, no Qt: it can be built
// and sorted away from the GUI thread.
#include "FileTable.h"

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace tarvelo {

// The record every node shows, derived from the arrays on request.
struct TFolderNodeData {
  bool IsFileGroup = false;
  double GroupModified = 0;                 // file group node only: the newest time of its files (UTC)
  int32_t Level = 0;                        // root 0; files in a group one deeper than the group
  const TFileEntry* PercentBase = nullptr;  // the parent node's entry; none for the root
  TFileEntry* Entry = nullptr;
};

// The copy of a folder behind a file group node: the folder's fields with the figures of its
// files only. Name points to the folder's own name.
struct TFileGroupRecord {
  TFileEntry Record;     // first member: a group node's Entry points here
  TFolderTotals Totals;  // the record's figures
  double GroupModified = 0;
};

// The figures the nodes are shown and sorted by: the tree's columns, by index.
enum TFolderColumn { colFolder, colPercent, colSize, colFiles, colModified, colAttributes, colFolders, colItems };
inline constexpr int FolderColumnCount = 8;

class TFolderModel {
public:
  static constexpr uint32_t NoNode = UINT32_MAX;
  static constexpr uint32_t GroupFileLimit = 4;  // a folder with this many files groups them

  TFolderModel() = default;
  // Group nodes point into this model's own group records: a copy would point into the
  // original's. Moves keep them (the records stay where they are).
  TFolderModel(const TFolderModel&) = delete;
  TFolderModel& operator=(const TFolderModel&) = delete;
  TFolderModel(TFolderModel&&) = default;
  TFolderModel& operator=(TFolderModel&&) = default;

  // LoadTree's node build (the iterative form of AddChildNodes) from entries in tree order;
  // root is the table's root folder (record 5), or null: then there are no nodes. Clears every
  // entry's Deleted mark that gets a node.
  void Build(const TEntryList& entries, TFileEntry* root);
  // Forgets the nodes (the group records stay until FreeFileGroups).
  void Clear();
  // Releases the group records and clears both group lists.
  void FreeFileGroups();

  uint32_t Count() const { return Nodes.empty() ? 0 : static_cast<uint32_t>(Nodes.size() - 1); }
  bool Empty() const { return Nodes.empty(); }
  uint32_t Parent(uint32_t node) const { return Nodes[node].Parent; }
  uint32_t Row(uint32_t node) const { return Nodes[node].Row; }
  uint32_t ChildCount(uint32_t node) const { return Nodes[node + 1].FirstChild - Nodes[node].FirstChild; }
  uint32_t Child(uint32_t node, uint32_t row) const { return Children[Nodes[node].FirstChild + row]; }
  TFileEntry* Entry(uint32_t node) const { return Nodes[node].Entry; }
  bool IsFileGroup(uint32_t node) const { return Nodes[node].Level & GroupBit; }
  int32_t Level(uint32_t node) const { return static_cast<int32_t>(Nodes[node].Level & ~GroupBit); }
  double GroupModified(uint32_t node) const;
  TFolderNodeData Data(uint32_t node) const;
  // The entry whose total is 100 % for node: its parent's entry, for the root its own.
  const TFileEntry* PercentBase(uint32_t node) const;

  // Negative when node a comes first in ascending order of column, positive when b does.
  // A total order: equal keys fall back to the name, the exact name and the record number.
  int vstCompareNodes(uint32_t a, uint32_t b, int column) const;
  // Sorts the children of every node at every depth; descending is the exact reverse.
  void Sort(int column, bool descending);
  // The same by a figure the model does not hold: keys has one per node (by node number) and
  // column is what SortColumn reports afterwards. Equal keys go by size, then as above (a
  // change's sort: most rows have none).
  void SortByKeys(std::span<const uint64_t> keys, int column, bool descending);
  int SortColumn() const { return SortedColumn; }
  bool SortDescending() const { return SortedDescending; }

  // The group records in the order they were made, and their nodes in the same order. The
  // live updates copy a folder's figures into its group record after each refresh.
  std::deque<TFileGroupRecord> FileGroupRecords;
  std::vector<uint32_t> FileGroupNodes;

  // Bytes held, for the memory benchmark.
  size_t Bytes() const;

private:
  static constexpr uint32_t GroupBit = 0x80000000u;
  struct TNode {
    TFileEntry* Entry;
    uint32_t Parent;
    uint32_t Row;
    uint32_t FirstChild;  // in Children; the children end where the next node's begin
    uint32_t Level;       // with GroupBit for a file group node
  };
  uint32_t AddNode(TFileEntry* entry, uint32_t parent, int32_t level, bool group);
  void LinkChildren();
  uint64_t SortKey(uint32_t node, int column) const;
  uint64_t ColumnKey(uint32_t node, int column) const;
  void SortChildren(uint32_t firstParent, uint32_t endParent, int column, bool descending);

  std::vector<TNode> Nodes;  // one more at the end, holding the end of the last children
  std::vector<uint32_t> Children;
  int SortedColumn = -1;
  bool SortedDescending = false;
  std::span<const uint64_t> KeysByNode;  // set during SortByKeys only
};

}  // namespace tarvelo
