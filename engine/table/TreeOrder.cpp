#include "TreeOrder.h"

#include "FileTable.h"
#include "platform/Cpu.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace tarvelo {

namespace {

using TSiblingCompare = int (*)(const TFileEntry*, const TFileEntry*);
constexpr uint32_t RootGroup = 0;
constexpr uint32_t NoGroup = UINT32_MAX;
constexpr size_t ParallelFrom = 100000;  // smaller tables sort on one thread
constexpr size_t MaxSortThreads = 8;

// Parent entry to its group of children: open addressing on the pointer's bits.
class TGroupMap {
public:
  explicit TGroupMap(size_t expected) {
    size_t size = 64;
    while (size < 2 * expected) size *= 2;
    Slots.assign(size, {nullptr, 0});
    Mask = size - 1;
    Shift = 64 - __builtin_ctzll(size);
  }
  // The group of p, adding it with number `next` when new; `added` tells which happened.
  uint32_t FindOrAdd(const TFileEntry* p, uint32_t next, bool& added) {
    if (2 * (Count + 1) > Slots.size()) Grow();
    for (size_t i = Hash(p);; i = (i + 1) & Mask) {
      if (Slots[i].Key == p) return added = false, Slots[i].Group;
      if (!Slots[i].Key) {
        Slots[i] = {p, next};
        ++Count;
        return added = true, next;
      }
    }
  }
  uint32_t Find(const TFileEntry* p) const {
    for (size_t i = Hash(p);; i = (i + 1) & Mask) {
      if (Slots[i].Key == p) return Slots[i].Group;
      if (!Slots[i].Key) return NoGroup;
    }
  }

private:
  struct TSlot {
    const TFileEntry* Key;
    uint32_t Group;
  };
  size_t Hash(const TFileEntry* p) const { return (reinterpret_cast<uintptr_t>(p) * 0x9E3779B97F4A7C15ull) >> Shift; }
  void Grow() {
    std::vector<TSlot> old;
    old.swap(Slots);
    Slots.assign(old.size() * 2, {nullptr, 0});
    Mask = Slots.size() - 1;
    Shift = 64 - __builtin_ctzll(Slots.size());
    Count = 0;
    bool added;
    for (const TSlot& s : old)
      if (s.Key) FindOrAdd(s.Key, s.Group, added);
  }
  std::vector<TSlot> Slots;
  size_t Mask = 0;
  unsigned Shift = 64;
  size_t Count = 0;
};

// The sort's working storage: 2n codes (the entries' references), the list's in list order and
// then grouped by parent. The first n are the list itself.
class TSortCodes {
public:
  explicit TSortCodes(TEntryList& entries) : N(entries.size()), List(entries.data()), Grouped(N) {}
  uint32_t Get(size_t i) const { return i < N ? List[i].Code() : Grouped[i - N]; }
  void Set(size_t i, uint32_t code) {
    if (i < N) List[i].SetCode(code);
    else Grouped[i - N] = code;
  }
  static TFileEntry* EntryOf(uint32_t code) { return entry_chunks::EntryAt(code); }

private:
  const size_t N;
  TEntryLink* List;
  std::vector<uint32_t> Grouped;
};

// Siblings sorted on a small key held next to each entry: folders first, then (by size)
// larger first; only equal keys look at the entries' names.
struct TSortItem {
  uint32_t Rank;  // 0 folders, 1 files
  uint32_t Code;
  uint64_t Weight;  // ~TotalSize when ordering by size, else 0
  TFileEntry* Entry;
};

void SortSiblings(TSortCodes& codes, size_t first, size_t last, bool bySize, TSiblingCompare compare,
                  std::vector<TSortItem>& items) {
  items.clear();
  for (size_t i = first; i != last; ++i) {
    const uint32_t code = codes.Get(i);
    TFileEntry* e = codes.EntryOf(code);
    items.push_back({e->IsFolder() ? 0u : 1u, code, bySize ? ~e->TotalSize() : 0, e});
  }
  std::sort(items.begin(), items.end(), [compare](const TSortItem& a, const TSortItem& b) {
    if (a.Rank != b.Rank) return a.Rank < b.Rank;
    if (a.Weight != b.Weight) return a.Weight < b.Weight;
    return compare(a.Entry, b.Entry) < 0;
  });
  for (const TSortItem& item : items) codes.Set(first++, item.Code);
}

// Every group's siblings (the codes from `at` on, start[g] within them); the groups are
// independent, so a few threads share them, each taking a run of groups that holds about an
// equal part of the entries.
void SortAllSiblings(TSortCodes& codes, size_t at, const std::vector<uint32_t>& start, bool bySize,
                     TSiblingCompare compare) {
  const size_t groups = start.size() - 1;
  const size_t n = start.back();
  const size_t parts = n < ParallelFrom ? 1 : std::min<size_t>(MaxSortThreads, AvailableCpus());
  auto sortGroups = [&](size_t from, size_t to) {
    std::vector<TSortItem> items;
    for (size_t g = from; g < to; ++g) SortSiblings(codes, at + start[g], at + start[g + 1], bySize, compare, items);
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
  const size_t n = entries.size();
  // Children grouped per parent, each group in list order; group 0 holds the roots. Two passes
  // over the list (count, then place); the grouped codes take the place of the list's own, so
  // that the sort needs no memory per entry besides the list. Siblings mostly follow each
  // other in the list: the last parent's group is kept at hand.
  TGroupMap groupOf(1024);
  std::vector<uint32_t> start{0, 0};  // start[g + 1] first counts group g's members
  const TFileEntry* lastParent = nullptr;
  uint32_t lastGroup = RootGroup;
  for (const TFileEntry* e : entries) {
    if (e->Parent != lastParent) {
      lastParent = e->Parent;
      lastGroup = RootGroup;
      if (lastParent) {
        bool added;
        lastGroup = groupOf.FindOrAdd(lastParent, static_cast<uint32_t>(start.size() - 1), added);
        if (added) start.push_back(0);
      }
    }
    ++start[lastGroup + 1];
  }
  const size_t groups = start.size() - 1;
  for (size_t g = 0; g < groups; ++g) start[g + 1] += start[g];
  TSortCodes codes(entries);
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    lastParent = nullptr;
    lastGroup = RootGroup;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t code = codes.Get(i);
      const TFileEntry* e = codes.EntryOf(code);
      if (e->Parent != lastParent) {
        lastParent = e->Parent;
        lastGroup = lastParent ? groupOf.Find(lastParent) : RootGroup;
      }
      codes.Set(n + fill[lastGroup]++, code);
    }
  }
  SortAllSiblings(codes, n, start, bySize, compare);

  // Depth first: each entry, then the subtrees of its children in sibling order; into the
  // first n codes.
  size_t out = 0;
  std::vector<bool> visited(groups, false);
  auto walk = [&](uint32_t first) {
    std::vector<std::pair<uint32_t, uint32_t>> stack{{start[first], start[first + 1]}};
    visited[first] = true;
    while (!stack.empty()) {
      auto& [next, end] = stack.back();
      if (next == end) {
        stack.pop_back();
        continue;
      }
      const uint32_t code = codes.Get(n + next++);
      codes.Set(out++, code);
      const uint32_t g = groupOf.Find(codes.EntryOf(code));
      if (g != NoGroup && !visited[g]) {
        visited[g] = true;
        stack.emplace_back(start[g], start[g + 1]);
      }
    }
  };
  walk(RootGroup);
  // Children of an entry that is not in the list (or of a cycle) are not reached from a root:
  // they keep their place after everything else, so that nothing is lost.
  for (size_t g = 1; g < groups; ++g)
    if (!visited[g]) walk(static_cast<uint32_t>(g));
}

}  // namespace

void SortTreeOrder(TEntryList& entries) { SortByTree(entries, true); }
void SortTreeNames(TEntryList& entries) { SortByTree(entries, false); }

}  // namespace tarvelo
