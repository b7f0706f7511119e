#include "TreeOrder.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tarvelo {

namespace {

using TSiblingCompare = int (*)(const TFileEntry*, const TFileEntry*);
constexpr uint32_t RootGroup = 0;
constexpr uint32_t Placed = 0x80000000u;

// Moves entries[order[k]] to position k for every k, in place, following the permutation's
// cycles (order's top bit marks what has been placed). Tables stay below 2^31 entries.
void Permute(TEntryList& entries, std::vector<uint32_t>& order) {
  for (uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] & Placed) continue;
    TFileEntry* first = entries[start];
    uint32_t k = start;
    while (order[k] != start) {
      const uint32_t from = order[k];
      entries[k] = entries[from];
      order[k] = from | Placed;
      k = from;
    }
    entries[k] = first;
    order[k] = start | Placed;
  }
}

void SortByTree(TEntryList& entries, TSiblingCompare compare) {
  const uint32_t n = static_cast<uint32_t>(entries.size());
  // Children grouped per parent, each group in list order; group 0 holds the roots. Positions
  // are 32-bit indices into entries, so the extra memory stays at 8 bytes per entry.
  std::unordered_map<const TFileEntry*, uint32_t> groupOf;
  std::vector<uint32_t> start{0, 0};  // start[g + 1] first counts group g's members
  std::vector<uint32_t> grouped(n);   // first each entry's group, then the grouped positions
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t g = RootGroup;
    if (const TFileEntry* p = entries[i]->Parent) {
      auto [it, added] = groupOf.try_emplace(p, static_cast<uint32_t>(start.size() - 1));
      if (added) start.push_back(0);
      g = it->second;
    }
    grouped[i] = g;
    ++start[g + 1];
  }
  const size_t groups = start.size() - 1;
  for (size_t g = 0; g < groups; ++g) start[g + 1] += start[g];
  {
    std::vector<uint32_t> groupOfIndex;
    groupOfIndex.swap(grouped);
    grouped.resize(n);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (uint32_t i = 0; i < n; ++i) grouped[fill[groupOfIndex[i]]++] = i;
  }
  auto less = [&](uint32_t a, uint32_t b) { return compare(entries[a], entries[b]) < 0; };
  for (size_t g = 0; g < groups; ++g)
    std::sort(grouped.begin() + start[g], grouped.begin() + start[g + 1], less);

  // Depth first: each entry, then the subtrees of its children in sibling order.
  std::vector<uint32_t> order;
  order.reserve(n);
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
      const uint32_t i = grouped[next++];
      order.push_back(i);
      auto it = groupOf.find(entries[i]);
      if (it != groupOf.end() && !visited[it->second]) {
        visited[it->second] = true;
        stack.emplace_back(start[it->second], start[it->second + 1]);
      }
    }
  };
  walk(RootGroup);
  // Children of an entry that is not in the list (or of a cycle) are not reached from a root:
  // they keep their place after everything else, so that nothing is lost.
  for (size_t g = 1; g < groups; ++g)
    if (!visited[g]) walk(static_cast<uint32_t>(g));
  grouped = {};
  Permute(entries, order);
}

}  // namespace

void SortTreeOrder(TEntryList& entries) { SortByTree(entries, CompareSiblingsBySize); }
void SortTreeNames(TEntryList& entries) { SortByTree(entries, CompareSiblingsByName); }

}  // namespace tarvelo
