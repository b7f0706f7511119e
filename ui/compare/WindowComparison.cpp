/*
 * Joins a baseline table, the current table and the folder model, so that a view can ask by node
 * or by entry what has changed. The constructor does the heavy work: it compares the tables, then
 * builds lists sorted by entry address, indexed by node or sorted by parent node, which the later
 * calls only index, walk or search. Items are referred to by their index in Compared.Items, with
 * NoItem for a node that has none. Node numbers are those of the folder model at construction, so
 * later calls must pass a model with the same nodes.
 */
#include "WindowComparison.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace tarvelo {

namespace {

constexpr uint32_t NoItem = UINT32_MAX;

TChangeState StateOfChange(int64_t change) {
  return change > 0 ? TChangeState::Grown : change < 0 ? TChangeState::Shrunk : TChangeState::Same;
}

}  // namespace

// The smaller size is always taken from the larger, so the unsigned subtraction cannot wrap; the
// sign is added afterwards. From 100 to 40 gives -60. A difference too large for int64 is held at
// its end before the cast could turn its sign.
int64_t SignedChange(uint64_t newSize, uint64_t oldSize) {
  constexpr uint64_t most = uint64_t(std::numeric_limits<int64_t>::max());
  if (newSize >= oldSize) return int64_t(std::min(newSize - oldSize, most));
  return oldSize - newSize > most ? std::numeric_limits<int64_t>::min() : -int64_t(oldSize - newSize);
}

TWindowComparison::TWindowComparison(std::unique_ptr<TNTFS_FILES> baseline, const TNTFS_FILES& current,
                                     const TFolderModel& folders, bool matchRecords)
    : BaselineScan(std::move(baseline)) {
  // The items point to entries of the tables, which is why the baseline is owned here for as long
  // as the comparison.
  Compared = CompareTables(*BaselineScan, current, {matchRecords});
  const std::vector<TCompareItem>& items = Compared.Items;
  // std::less orders pointers to unrelated objects consistently, which a plain < does not promise.
  const std::less<const TFileEntry*> less;
  const auto byAddress = [&](const TEntryItem& a, const TEntryItem& b) { return less(a.Entry, b.Entry); };
  ByEntry.reserve(items.size());
  // Gone items have no current entry to be found by, so they are left out.
  for (uint32_t i = 0; i < items.size(); ++i)
    if (items[i].New) ByEntry.push_back({items[i].New, i});
  std::sort(ByEntry.begin(), ByEntry.end(), byAddress);

  // Nodes and items meet by entry: both lists by address, walked side by side.
  std::vector<TEntryItem> nodes;
  nodes.reserve(folders.Count());
  for (uint32_t n = 0; n < folders.Count(); ++n)
    if (!folders.IsFileGroup(n)) nodes.push_back({folders.Entry(n), n});
  std::sort(nodes.begin(), nodes.end(), byAddress);
  NodeItems.assign(folders.Count(), NoItem);
  // Both lists ascend, so one pass is enough. The item is not stepped past after a match, and a
  // node whose entry has no item keeps NoItem.
  auto item = ByEntry.begin();
  for (const TEntryItem& node : nodes) {
    while (item != ByEntry.end() && less(item->Entry, node.Entry)) ++item;
    if (item != ByEntry.end() && item->Entry == node.Entry) NodeItems[node.Item] = item->Item;
  }
  // A pass of its own, after the folders have their items, so that the parent's slot is filled
  // whatever the order of the nodes.
  for (uint32_t n = 0; n < folders.Count(); ++n)
    if (folders.IsFileGroup(n)) NodeItems[n] = NodeItems[folders.Parent(n)];

  OldByNode.resize(folders.Count());
  for (uint32_t n = 0; n < folders.Count(); ++n) {
    const TCompareItem* item = NodeItems[n] == NoItem ? nullptr : &items[NodeItems[n]];
    // A node without an item takes its present size, which makes its change 0. A file group takes
    // only the old size of the files directly in its folder, or 0 when the folder is new.
    OldByNode[n] = !item                    ? folders.Entry(n)->TotalSize()  // no change
                   : folders.IsFileGroup(n) ? (item->Old ? item->Old->DirectFilesSize() : 0)
                                            : item->OldSize();
  }

  // A gone item is listed where its folder's node is; one whose folder went too lies in a gone
  // row already.
  std::vector<uint32_t> folderNodes(items.size(), TFolderModel::NoNode);
  // The way back from item to node. File groups are skipped because they share their folder's item
  // and would overwrite its node.
  for (uint32_t n = 0; n < folders.Count(); ++n)
    if (NodeItems[n] != NoItem && !folders.IsFileGroup(n)) folderNodes[NodeItems[n]] = n;
  for (uint32_t i = 1; i < items.size(); ++i)
    if (!items[i].New && folderNodes[items[i].Parent] != TFolderModel::NoNode)
      Gone.push_back({folderNodes[items[i].Parent], i});
  // The parent must come first, since GoneOf searches by it. The item index settles equal sizes,
  // as std::sort does not keep the order of equals.
  std::sort(Gone.begin(), Gone.end(), [&](const TGoneRow& a, const TGoneRow& b) {
    if (a.Parent != b.Parent) return a.Parent < b.Parent;
    if (items[a.Item].OldSize() != items[b.Item].OldSize()) return items[a.Item].OldSize() > items[b.Item].OldSize();
    return a.Item < b.Item;  // the walk's order: by name
  });
}

// New, Gone and Moved stand as the comparison found them. Otherwise the state follows the sizes of
// this moment: an item found Grown whose entry has since returned to its old size reads Same.
TRowChange TWindowComparison::ItemChange(const TCompareItem& item) const {
  const int64_t bytes = SignedChange(item.NewSize(), item.OldSize());
  switch (item.State) {
    case TChangeState::New:
    case TChangeState::Gone:
    case TChangeState::Moved: return {bytes, item.State};
    default: return {bytes, StateOfChange(bytes)};
  }
}

const TCompareItem* TWindowComparison::ItemOfEntry(const TFileEntry* entry) const {
  const std::less<const TFileEntry*> less;
  const auto at = std::lower_bound(ByEntry.begin(), ByEntry.end(), entry,
                                   [&](const TEntryItem& x, const TFileEntry* e) { return less(x.Entry, e); });
  // For an entry that is not listed the search stops at the next higher address, hence the test
  // for equality.
  return at != ByEntry.end() && at->Entry == entry ? &Compared.Items[at->Item] : nullptr;
}

TRowChange TWindowComparison::NodeChange(const TFolderModel& folders, uint32_t node) const {
  if (node >= NodeItems.size() || NodeItems[node] == NoItem) return {};
  const TCompareItem& item = Compared.Items[NodeItems[node]];
  if (!folders.IsFileGroup(node)) return ItemChange(item);
  // The row of a folder's files against what its files held then.
  const int64_t bytes = SignedChange(folders.Entry(node)->TotalSize(), item.Old ? item.Old->DirectFilesSize() : 0);
  // A file group is New only when its folder is. In a folder that existed without files, going
  // from 0 to 500 bytes is Grown, and in a moved folder the group shows just its change in size.
  return {bytes, item.Old ? StateOfChange(bytes) : TChangeState::New};
}

TRowChange TWindowComparison::EntryChange(const TFileEntry* entry) const {
  const TCompareItem* item = ItemOfEntry(entry);
  return item ? ItemChange(*item) : TRowChange{};
}

// Uses the old sizes kept by node, so no item is touched. KeyOf flips the top bit, which puts -1
// just below 0 and 0 just below 1 when compared as unsigned.
std::vector<uint64_t> TWindowComparison::NodeKeys(const TFolderModel& folders) const {
  std::vector<uint64_t> keys(folders.Count());
  for (uint32_t n = 0; n < folders.Count(); ++n)
    keys[n] = KeyOf(SignedChange(folders.Entry(n)->TotalSize(), OldByNode[n]));
  return keys;
}

std::vector<uint64_t> TWindowComparison::EntryKeys(const TEntryList& entries) const {
  // The entries by address meet the items by address in one walk, not a search each.
  std::vector<uint32_t> order(entries.size());
  // Indexes are sorted instead of the entries, because the keys must come back in the caller's
  // order.
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  const std::less<const TFileEntry*> less;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(entries[a], entries[b]); });
  // Entries without an item keep the key of no change.
  std::vector<uint64_t> keys(entries.size(), KeyOf(0));
  auto item = ByEntry.begin();
  for (const uint32_t i : order) {
    while (item != ByEntry.end() && less(item->Entry, entries[i])) ++item;
    if (item != ByEntry.end() && item->Entry == entries[i])
      keys[i] = KeyOf(ItemChange(Compared.Items[item->Item]).Bytes);
  }
  return keys;
}

std::pair<std::vector<TWindowComparison::TGoneRow>::const_iterator,
          std::vector<TWindowComparison::TGoneRow>::const_iterator>
TWindowComparison::GoneOf(uint32_t node) const {
  // With gone rows under parents 3, 3 and 7, node 3 gets rows 0 to 1 and node 7 row 2. Node 5 gets
  // an empty range that also stands at row 2.
  const auto first =
      std::lower_bound(Gone.begin(), Gone.end(), node, [](const TGoneRow& g, uint32_t n) { return g.Parent < n; });
  const auto last =
      std::upper_bound(first, Gone.end(), node, [](uint32_t n, const TGoneRow& g) { return n < g.Parent; });
  return {first, last};
}

uint32_t TWindowComparison::GoneCount(uint32_t node) const {
  const auto [first, last] = GoneOf(node);
  return uint32_t(last - first);
}

uint32_t TWindowComparison::FirstGone(uint32_t node) const {
  const auto [first, last] = GoneOf(node);
  // The empty range has to be tested: its position may be the first row of another node.
  return first == last ? NoGone : uint32_t(first - Gone.begin());
}

size_t TWindowComparison::Bytes() const {
  // Counts capacity, not size, since reserved room takes memory too.
  return Compared.Items.capacity() * sizeof(TCompareItem) + ByEntry.capacity() * sizeof(TEntryItem) +
         NodeItems.capacity() * sizeof(uint32_t) + OldByNode.capacity() * sizeof(uint64_t) +
         Gone.capacity() * sizeof(TGoneRow);
}

}  // namespace tarvelo
