#include "TreeOrder.h"

#include "FileTable.h"
#include "TreeGroups.h"
#include "platform/Cpu.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace tarvelo {

namespace {

using TSiblingCompare = int (*)(const TFileEntry*, const TFileEntry*);
using tree_groups::NoGroup;
using tree_groups::RootGroup;
using tree_groups::TGroupMap;
constexpr size_t ParallelFrom = 100000;  // smaller tables sort on one thread
constexpr size_t MaxSortThreads = 8;

// Siblings sorted on a small key held next to each entry's code: folders first, then (by
// size) larger first, the size rounded to a float of 24 bits; only equal keys look at the
// entries. Eight bytes an item, as the largest folders take hundreds of thousands.
struct TSortItem {
  uint32_t Key;
  uint32_t Code;
};

uint32_t SortKey(const TFileEntry* e, bool bySize) {
  const uint32_t rank = e->IsFolder() ? 0 : 1u << 31;
  if (!bySize) return rank;
  const uint64_t size = e->TotalSize();
  uint32_t rounded = 0;  // grows with the size: its bit length, then the 24 bits below its top bit
  if (size) {
    const int width = 64 - __builtin_clzll(size);
    const uint64_t below = width > 25 ? size >> (width - 25) : size << (25 - width);
    rounded = uint32_t(width) << 24 | uint32_t(below & 0xFFFFFF);
  }
  return rank | (0x7FFFFFFF - rounded);
}

// Sorts the codes in [first, last) and notes where each parent of a group now lies.
void SortSiblings(TEntryLink* list, size_t first, size_t last, bool bySize, TSiblingCompare compare,
                  const TGroupMap& groups, std::vector<uint32_t>& keySlot, std::vector<TSortItem>& items) {
  items.clear();
  items.reserve(last - first);  // no doubling: the largest groups are the sort's peak
  for (size_t i = first; i != last; ++i) {
    if (i + 8 < last) __builtin_prefetch(entry_chunks::EntryAt(list[i + 8].Code()));
    const uint32_t code = list[i].Code();
    items.push_back({SortKey(entry_chunks::EntryAt(code), bySize), code});
  }
  std::sort(items.begin(), items.end(), [compare](const TSortItem& a, const TSortItem& b) {
    if (a.Key != b.Key) return a.Key < b.Key;
    return compare(entry_chunks::EntryAt(a.Code), entry_chunks::EntryAt(b.Code)) < 0;
  });
  for (const TSortItem& item : items) {
    const uint32_t g = groups.Find(item.Code);
    if (g != NoGroup) keySlot[g] = static_cast<uint32_t>(first);
    list[first++].SetCode(item.Code);
  }
}

// Every group's siblings; the groups are independent, so a few threads share them, each taking
// a run of groups that holds about an equal part of the entries.
void SortAllSiblings(TEntryLink* list, const std::vector<uint32_t>& start, bool bySize, TSiblingCompare compare,
                     const TGroupMap& map, std::vector<uint32_t>& keySlot) {
  const size_t groups = start.size() - 1;
  const size_t n = start.back();
  const size_t parts = n < ParallelFrom ? 1 : std::min<size_t>(MaxSortThreads, AvailableCpus());
  auto sortGroups = [&](size_t from, size_t to) {
    std::vector<TSortItem> items;
    for (size_t g = from; g < to; ++g) SortSiblings(list, start[g], start[g + 1], bySize, compare, map, keySlot, items);
  };
  std::vector<std::thread> threads;
  size_t from = 0;
  for (size_t part = 1; part < parts; ++part) {
    size_t to = from;
    while (to < groups && start[to] < n * part / parts) ++to;
    threads.emplace_back(sortGroups, from, to);
    from = to;
  }
  sortGroups(from, groups);
  for (std::thread& t : threads) t.join();
}

void SortByTree(TEntryList& entries, bool bySize) {
  const TSiblingCompare compare = bySize ? CompareSiblingsBySize : CompareSiblingsByName;
  // Children counted per parent, then grouped and sorted in the list's own storage; group 0
  // holds the roots, the others are numbered in the order their parents first appear. Siblings
  // mostly follow each other in the list: the last parent's group is kept at hand.
  TGroupMap groupOf(1024);
  std::vector<uint32_t> start{0, 0};  // start[g + 1] first counts group g's members
  uint32_t lastParent = 0;
  uint32_t lastGroup = RootGroup;
  for (const TEntryLink& link : entries) {
    const uint32_t parent = link->Parent.Code();
    if (parent != lastParent) {
      lastParent = parent;
      lastGroup = RootGroup;
      if (parent) {
        bool added;
        lastGroup = groupOf.FindOrAdd(parent, static_cast<uint32_t>(start.size() - 1), added);
        if (added) start.push_back(0);
      }
    }
    ++start[lastGroup + 1];
  }
  const size_t groups = start.size() - 1;
  for (size_t g = 0; g < groups; ++g) start[g + 1] += start[g];
  tree_groups::GroupInPlace(entries.data(), start, groupOf);
  std::vector<uint32_t> keySlot(groups, NoGroup);
  SortAllSiblings(entries.data(), start, bySize, compare, groupOf, keySlot);
  tree_groups::PlaceDepthFirst(entries.data(), start, keySlot);
}

}  // namespace

void SortTreeOrder(TEntryList& entries) { SortByTree(entries, true); }
void SortTreeNames(TEntryList& entries) { SortByTree(entries, false); }

}  // namespace tarvelo
