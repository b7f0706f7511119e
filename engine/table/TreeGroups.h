#pragma once
// The tree sort's groups: the children of one parent each, laid out one after the other in the
// list's own storage (TreeOrder.cpp puts them together, sorts them and walks them). Entries are
// handled as their 32-bit codes throughout, so that nothing per entry is needed besides the list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FileEntry.h"

namespace tarvelo {

namespace tree_groups {

constexpr uint32_t RootGroup = 0;  // the entries without a parent
constexpr uint32_t NoGroup = UINT32_MAX;

// Parent code to its group of children: open addressing on the code's bits (code 0 is no
// entry, so it marks a free slot). Find may be called from several threads at once.
class TGroupMap {
public:
  explicit TGroupMap(size_t expected);
  // The group of `parent`, adding it with number `next` when new; `added` tells which happened.
  uint32_t FindOrAdd(uint32_t parent, uint32_t next, bool& added);
  uint32_t Find(uint32_t parent) const {
    for (size_t i = Hash(parent);; i = (i + 1) & Mask) {
      if (Slots[i].Key == parent) return Slots[i].Group;
      if (!Slots[i].Key) return NoGroup;
    }
  }
  // The group an entry belongs to: its parent's, or the roots'.
  uint32_t GroupOf(uint32_t code) const {
    const uint32_t parent = entry_chunks::EntryAt(code)->Parent.Code();
    return parent ? Find(parent) : RootGroup;
  }

private:
  struct TSlot {
    uint32_t Key;
    uint32_t Group;
  };
  size_t Hash(uint32_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> Shift; }
  void Grow();
  std::vector<TSlot> Slots;
  size_t Mask = 0;
  unsigned Shift = 64;
  size_t Count = 0;
};

// The list's codes rearranged so that group g fills [start[g], start[g + 1]): an in-place
// distribution by group (each code moves once, straight to its place), so the order within a
// group is not the list's. `start` has one more member than there are groups.
void GroupInPlace(TEntryLink* list, const std::vector<uint32_t>& start, const TGroupMap& map);

// From grouped and sorted codes to the depth-first order, in place: each entry, then the
// subtrees of its children in their group's order; the roots' group first, then every group
// that no root reaches in the order of the group numbers. keySlot[g] is where group g's parent
// lies among the grouped codes (NoGroup when it is not in the list).
void PlaceDepthFirst(TEntryLink* list, const std::vector<uint32_t>& start, const std::vector<uint32_t>& keySlot);

}  // namespace tree_groups

}  // namespace tarvelo
