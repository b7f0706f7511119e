#pragma once
// The folder model of a scan's results: the folders and files of the table as nodes in compact
// arrays, no object per node. A node is a number. Built once per scan from the tree-ordered
// file table (on the scan's thread) and kept beside the table; every view of the folders (the
// tree first) reads this one model. A folder with many files holds them in a file group node
// of their own, as the tree shows them. Plain C++, no Qt: it can be built and sorted away from
// the GUI thread.
//
// Most nodes are the files of file groups, and they cost 4 bytes each: their entry as a 32-bit
// code. They are numbered after all other nodes, group by group, each group's files in the
// order of the model's first sort (by size, descending); while a group's files are shown in
// that order, their rows are their numbers. A sort into any other order gives the groups it
// reorders their rows and the inverse (4 bytes each per file of the model), and the first sort
// that leaves no group reordered frees them again. (A list whose groups' files do not follow
// each other makes every file a node of the kind below.)
//
// The other nodes (folders, file groups and the files of folders with few files) take about
// 12 bytes each: their entry's code, their slot in the array of every node's children (grouped
// by parent) and the node in that slot. Only nodes with children hold their parent, where
// their children begin, their level and the group mark. A leaf's parent is the one whose
// children hold its slot (a binary search among the nodes with children), its row the slot's
// distance from their first, its level its parent's plus one.
#include "EntryCodes.h"
#include "FileTable.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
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
  // entry's Deleted mark that gets a node. codeWindows: fewer entry code windows than the codes
  // can tell apart (tests of the pointers kept beyond them).
  void Build(const TEntryList& entries, TFileEntry* root, uint32_t codeWindows = TEntryCodes::MaxWindows);
  // Forgets the nodes (the group records stay until FreeFileGroups).
  void Clear();
  // Releases the group records and clears both group lists.
  void FreeFileGroups();

  uint32_t Count() const { return NodeCount; }
  bool Empty() const { return NodeCount == 0; }
  uint32_t Parent(uint32_t node) const {
    if (node == 0) return NoNode;
    if (node >= Explicit) return GroupNode[GroupOfFile(node - Explicit)];
    const uint32_t k = InnerOf(node);
    return k != NoNode ? Inner[k].Parent : Inner[InnerHolding(Slots[node])].Node;
  }
  uint32_t Row(uint32_t node) const {
    if (node == 0) return 0;
    if (node >= Explicit) {
      const uint32_t f = node - Explicit, g = GroupOfFile(f);
      return GroupReordered[g] ? FileRow[f] : f - FileStart[g];
    }
    const uint32_t k = InnerOf(node);
    const uint32_t parent = k != NoNode ? InnerOf(Inner[k].Parent) : InnerHolding(Slots[node]);
    return Slots[node] - Inner[parent].FirstChild;
  }
  uint32_t ChildCount(uint32_t node) const {
    const uint32_t k = InnerOf(node);
    if (k == NoNode) return 0;
    if (const uint32_t g = Inner[k].Group; g != NoNode) return FileStart[g + 1] - FileStart[g];
    return Inner[k + 1].FirstChild - Inner[k].FirstChild;
  }
  uint32_t Child(uint32_t node, uint32_t row) const {
    const TInner& in = Inner[InnerOf(node)];
    if (in.Group == NoNode) return Children[in.FirstChild + row];
    const uint32_t at = FileStart[in.Group] + row;
    return Explicit + (GroupReordered[in.Group] ? FileOrder[at] : at);
  }
  TFileEntry* Entry(uint32_t node) const {
    if (node >= Explicit) {
      const uint32_t f = node - Explicit;
      return FilePointers.empty() ? Decode(FileCodes[f]) : FilePointers[f];
    }
    return Pointers.empty() ? Decode(Codes[node]) : Pointers[node];
  }
  bool IsFileGroup(uint32_t node) const {
    const uint32_t k = InnerOf(node);
    return k != NoNode && (Inner[k].Level & GroupBit);
  }
  int32_t Level(uint32_t node) const;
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
  // change's sort: most rows have none); without thenBySize straight as above (a size sort).
  void SortByKeys(std::span<const uint64_t> keys, int column, bool descending, bool thenBySize = true);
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
  // A node with children, and every file group node.
  struct TInner {
    uint32_t FirstChild;  // in Children; the children end where the next one's begin
    uint32_t Level;       // with GroupBit for a file group node
    uint32_t Node;
    uint32_t Parent;
    uint32_t Group;  // a file group node: its number among the groups (its files); else NoNode
  };
  struct TBuildFrame;
  struct TBuildWalk;
  struct TSortBuffers;
  bool Walk(const TEntryList& entries, TFileEntry* root, TBuildWalk& walk);
  uint32_t AddNode(TFileEntry* entry, uint32_t parent);
  void AddGroupFile(TFileEntry* entry);
  void KeepPointers();
  void LinkChildren(const std::vector<uint32_t>& groups);
  // The groups' files: renumber (during Build only) puts the files themselves in the order.
  void SortGroupFiles(uint32_t firstGroup, uint32_t endGroup, int column, bool descending, bool renumber,
                      const std::function<void()>& needRows);
  void SortAllGroupFiles(int column, bool descending, bool renumber);
  // Whether count nodes from firstNode on follow each other in the order of column.
  bool InOrder(uint32_t firstNode, uint32_t count, int column, bool descending) const;
  // Turns round each run of files of equal size among a group's (during Build only).
  void ReverseEqualSizes(uint32_t first, uint32_t count);
  // Puts count nodes into the order of column.
  void SortNodes(uint32_t* nodes, uint32_t count, int column, bool descending, TSortBuffers& buffers) const;
  // The group whose files hold file f (a node's number after the other nodes).
  uint32_t GroupOfFile(uint32_t f) const {
    return static_cast<uint32_t>(std::upper_bound(FileStart.begin(), FileStart.end(), f) - FileStart.begin()) - 1;
  }
  // The node's place among the nodes with children, or NoNode for a leaf.
  uint32_t InnerOf(uint32_t node) const {
    if (node >= Explicit) return NoNode;
    const uint64_t word = HasChildren[node >> 6], bit = uint64_t(1) << (node & 63);
    return word & bit ? RankBefore[node >> 6] + static_cast<uint32_t>(std::popcount(word & (bit - 1))) : NoNode;
  }
  // The node with children whose children hold slot: every such node has at least one, so
  // their first slots rise strictly.
  uint32_t InnerHolding(uint32_t slot) const {
    const auto after = std::upper_bound(Inner.begin(), Inner.end(), slot,
                                        [](uint32_t s, const TInner& in) { return s < in.FirstChild; });
    return static_cast<uint32_t>(after - Inner.begin()) - 1;
  }
  TFileEntry* Decode(uint32_t code) const {
    constexpr uint32_t stepMask = (uint32_t(1) << TEntryCodes::StepBits) - 1;
    return reinterpret_cast<TFileEntry*>(Windows[code >> TEntryCodes::StepBits] + (uintptr_t(code & stepMask) << 3));
  }
  uint64_t SortKey(uint32_t node, int column) const;
  uint64_t ColumnKey(uint32_t node, int column) const;
  void SortChildren(uint32_t firstInner, uint32_t endInner, int column, bool descending);

  uint32_t NodeCount = 0;
  uint32_t Explicit = 0;  // the nodes that are not files of a group; the groups' files follow
  // Each node's entry: as codes while every entry has one, else as pointers (Codes then empty).
  std::vector<uint32_t> Codes;
  std::vector<TFileEntry*> Pointers;
  std::vector<uintptr_t> Windows;  // the codes' windows
  std::vector<uint32_t> Slots;     // each node's place in Children (its parent's during Build)
  std::vector<uint32_t> Children;
  std::vector<uint64_t> HasChildren;  // a bit per node, the file groups' set too
  std::vector<uint32_t> RankBefore;   // per word of HasChildren: the nodes with children before it
  std::vector<TInner> Inner;          // one more at the end, holding the end of the last children
  // The groups' files, file f being node Explicit + f: their entries (as Codes and Pointers),
  // where each group's begin (one more at the end), and each group's node.
  std::vector<uint32_t> FileCodes;
  std::vector<TFileEntry*> FilePointers;
  std::vector<uint32_t> FileStart;
  std::vector<uint32_t> GroupNode;
  // Per group: its files are shown in another order than their numbers'. Then FileOrder holds
  // the files of each row (from the group's start) and FileRow each file's row; both are empty
  // while no group is reordered.
  std::vector<uint8_t> GroupReordered;
  std::vector<uint32_t> FileOrder;
  std::vector<uint32_t> FileRow;
  TEntryCodes* BuildCodes = nullptr;  // during Build only
  int SortedColumn = -1;
  bool SortedDescending = false;
  std::span<const uint64_t> KeysByNode;  // set during SortByKeys only
  bool KeysThenBySize = false;
};

}  // namespace tarvelo
