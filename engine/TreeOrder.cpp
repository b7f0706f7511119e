#include "TreeOrder.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tarvelo {

namespace {

using TSiblingCompare = int (*)(const TFileEntry*, const TFileEntry*);
constexpr uint32_t RootGroup = 0;

void SortByTree(TEntryList& entries, TSiblingCompare compare) {
  const size_t n = entries.size();
  // Children grouped per parent, each group in list order; group 0 holds the roots.
  std::unordered_map<const TFileEntry*, uint32_t> groupOf;
  std::vector<uint32_t> start{0, 0};  // start[g + 1] counts group g's members at first
  std::vector<uint32_t> parentGroup(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t g = RootGroup;
    if (const TFileEntry* p = entries[i]->Parent) {
      auto [it, added] = groupOf.try_emplace(p, static_cast<uint32_t>(start.size() - 1));
      if (added) start.push_back(0);
      g = it->second;
    }
    parentGroup[i] = g;
    ++start[g + 1];
  }
  const size_t groups = start.size() - 1;
  for (size_t g = 0; g < groups; ++g) start[g + 1] += start[g];

  std::vector<TFileEntry*> grouped(n);
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < n; ++i) grouped[fill[parentGroup[i]]++] = entries[i];
  }
  parentGroup = {};
  auto less = [compare](const TFileEntry* a, const TFileEntry* b) { return compare(a, b) < 0; };
  for (size_t g = 0; g < groups; ++g)
    std::sort(grouped.begin() + start[g], grouped.begin() + start[g + 1], less);

  // Depth first: each entry, then the subtrees of its children in sibling order.
  std::vector<bool> visited(groups, false);
  size_t out = 0;
  auto walk = [&](uint32_t first) {
    std::vector<std::pair<uint32_t, uint32_t>> stack{{start[first], start[first + 1]}};
    visited[first] = true;
    while (!stack.empty()) {
      auto& [next, end] = stack.back();
      if (next == end) {
        stack.pop_back();
        continue;
      }
      TFileEntry* e = grouped[next++];
      entries[out++] = e;
      auto it = groupOf.find(e);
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
}

}  // namespace

void SortTreeOrder(TEntryList& entries) { SortByTree(entries, CompareSiblingsBySize); }
void SortTreeNames(TEntryList& entries) { SortByTree(entries, CompareSiblingsByName); }

}  // namespace tarvelo
