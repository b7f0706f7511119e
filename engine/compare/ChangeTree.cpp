/*
 * Turns a comparison's flat item list into the lines of a tree listing. It marks the items that
 * changed enough together with their folders, sorts the marked ones so that each folder's children
 * are adjacent, and walks these groups depth first with an explicit stack. Item 0 is the root and
 * is listed whenever there are items at all.
 */
#include "ChangeTree.h"

#include <algorithm>

namespace tarvelo {

namespace {

bool ChangedEnough(const TCompareItem& item, uint64_t minChange) {
  return item.State != TChangeState::Same && item.ChangeMagnitude() >= minChange;
}

}  // namespace

std::vector<TChangeLine> ListChanges(const TTableComparison& comparison, const TChangeTreeOptions& options) {
  const std::vector<TCompareItem>& items = comparison.Items;
  std::vector<TChangeLine> lines;
  if (items.empty()) return lines;
  // Items come after their folder's item: one pass from the end hands each listed item's
  // mark to its folder.
  std::vector<bool> shown(items.size());
  // Stops before item 0, which needs no mark. Parents have lower indices, so a mark set here is
  // still read when the loop gets to the folder.
  for (size_t i = items.size(); i-- > 1;) {
    if (shown[i] || ChangedEnough(items[i], options.MinChange)) shown[i] = shown[items[i].Parent] = true;
  }
  std::vector<uint32_t> order;
  for (uint32_t i = 1; i < items.size(); ++i)
    if (shown[i]) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    const TCompareItem& a = items[x];
    const TCompareItem& b = items[y];
    // The parent must stay the first key: childrenOf finds its group by binary search on it.
    if (a.Parent != b.Parent) return a.Parent < b.Parent;
    if (a.ChangeMagnitude() != b.ChangeMagnitude()) return a.ChangeMagnitude() > b.ChangeMagnitude();
    if (const int c = a.Shown()->NameView().compare(b.Shown()->NameView()); c != 0) return c < 0;
    // The index settles full ties, so the order does not vary between runs.
    return x < y;
  });
  // Depth first through the groups of children, each found by its folder's item.
  const auto childrenOf = [&](uint32_t parent) {
    const auto first = std::lower_bound(order.begin(), order.end(), parent,
                                        [&](uint32_t i, uint32_t p) { return items[i].Parent < p; });
    auto last = first;
    while (last != order.end() && items[*last].Parent == parent) ++last;
    return std::make_pair(first, last);
  };
  struct TLevel {
    std::vector<uint32_t>::const_iterator Next, End;
  };
  std::vector<TLevel> stack;
  lines.push_back({0, 0});
  const auto open = [&](uint32_t item) {
    auto [first, last] = childrenOf(item);
    // The group is already sorted, so cutting it keeps the largest changes.
    if (options.Top && uint64_t(last - first) > options.Top) last = first + static_cast<ptrdiff_t>(options.Top);
    stack.push_back({first, last});
  };
  if (options.Depth != 0) open(0);
  while (!stack.empty()) {
    TLevel& level = stack.back();
    if (level.Next == level.End) {
      stack.pop_back();
      continue;
    }
    // Taken and advanced before open pushes onto the stack, which may move the levels and leave
    // the reference dangling.
    const uint32_t item = *level.Next++;
    const int depth = static_cast<int>(stack.size());
    lines.push_back({item, depth});
    // With Depth 2, an item at depth 1 is opened and one at depth 2 is not. A file opens an empty
    // group, which is popped on the next round.
    if (options.Depth < 0 || depth < options.Depth) open(item);
  }
  return lines;
}

}  // namespace tarvelo
