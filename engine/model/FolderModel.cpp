#include "FolderModel.h"

#include "TreeCompare.h"
#include "platform/Cpu.h"

#include <algorithm>
#include <bit>
#include <thread>

namespace tarvelo {

namespace {

constexpr uint32_t SortParallelFrom = 100000;  // smaller trees sort on one thread
constexpr unsigned NodeSortThreads = 4;
constexpr size_t BuildPrefetchAhead = 8;  // entries: the table's entries lie all over memory

// One level of the build: the folder whose children are being added and its node.
struct TBuildFrame {
  TFileEntry* Folder;
  uint32_t Node;
  int32_t Level;
  uint32_t LastAdded;  // the last node this level added
  uint32_t FilesNode;  // the node that receives the folder's files, once the first is met
};

// Times as keys that sort like the doubles themselves.
uint64_t TimeKey(double t) {
  const uint64_t bits = std::bit_cast<uint64_t>(t);
  return bits & (uint64_t(1) << 63) ? ~bits : bits | (uint64_t(1) << 63);
}

struct TNodeSortItem {
  uint64_t Key;
  uint64_t Then;  // of equal keys given by SortByKeys: the sizes
  const TFileEntry* Entry;
  uint32_t Node;
};

}  // namespace

uint32_t TFolderModel::AddNode(TFileEntry* entry, uint32_t parent, int32_t level, bool group) {
  Nodes.push_back({entry, parent, 0, 0, static_cast<uint32_t>(level) | (group ? GroupBit : 0)});
  return static_cast<uint32_t>(Nodes.size() - 1);
}

void TFolderModel::Build(const TEntryList& entries, TFileEntry* root) {
  Clear();
  if (!root) return;
  size_t groups = 0;
  for (const TFileEntry* e : entries) groups += e->IsFolder() && e->DirectFiles() >= GroupFileLimit;
  Nodes.reserve(entries.size() + groups + 1);

  root->Deleted = 0;
  std::vector<TBuildFrame> stack{{root, AddNode(root, NoNode, 0, false), 1, NoNode, NoNode}};
  // The root leads the tree-ordered list; the walk starts behind it.
  size_t index = !entries.empty() && entries[0] == root ? 1 : 0;
  while (index < entries.size() && !stack.empty()) {
    TBuildFrame& f = stack.back();
    TFileEntry* e = entries[index];
    if (index + BuildPrefetchAhead < entries.size()) __builtin_prefetch(entries[index + BuildPrefetchAhead]);
    if (e->Parent != f.Folder) {
      // Everything below a folder follows it directly: either e starts the last added
      // folder's contents, or this folder's contents are complete.
      if (f.LastAdded != NoNode && e->Parent == Nodes[f.LastAdded].Entry)
        stack.push_back({e->Parent, f.LastAdded, f.Level + 1, NoNode, NoNode});
      else stack.pop_back();
      continue;
    }
    uint32_t parent = f.Node;
    if (!e->IsFolder()) {
      if (f.FilesNode == NoNode) {
        f.FilesNode = f.Node;
        if (f.Folder->DirectFiles() >= GroupFileLimit) {
          TFileGroupRecord& group = FileGroupRecords.emplace_back();
          group.Record = *f.Folder;
          group.Record.AttachTotals(&group.Totals);  // its own figures, not the folder's
          group.Totals = f.Folder->Totals();
          group.Totals.TotalSize = f.Folder->DirectFilesSize();
          group.Totals.TotalFiles = f.Folder->DirectFiles();
          group.Totals.TotalFolders = 0;  // a row of files holds no folders
          group.Record.Deleted = 0;
          group.GroupModified = e->Modified;
          f.FilesNode = AddNode(&group.Record, f.Node, f.Level, true);
          FileGroupNodes.push_back(f.FilesNode);
          ++f.Level;
        }
      }
      parent = f.FilesNode;
      if (IsFileGroup(parent)) {
        auto& group = reinterpret_cast<TFileGroupRecord&>(*Nodes[parent].Entry);
        group.GroupModified = std::max(group.GroupModified, e->Modified);
      }
    }
    e->Deleted = 0;
    f.LastAdded = AddNode(e, parent, f.Level, false);
    ++index;
  }
  LinkChildren();
}

void TFolderModel::LinkChildren() {
  // Children in one array, grouped by parent in node order, each group in the order built.
  const auto n = static_cast<uint32_t>(Nodes.size());
  Nodes.push_back({nullptr, NoNode, 0, 0, 0});
  for (uint32_t i = 1; i < n; ++i) ++Nodes[Nodes[i].Parent + 1].FirstChild;
  for (uint32_t i = 1; i <= n; ++i) Nodes[i].FirstChild += Nodes[i - 1].FirstChild;
  Children.resize(n ? n - 1 : 0);
  std::vector<uint32_t> filled(n, 0);
  for (uint32_t i = 1; i < n; ++i) {
    const uint32_t p = Nodes[i].Parent;
    Nodes[i].Row = filled[p]++;
    Children[Nodes[p].FirstChild + Nodes[i].Row] = i;
  }
  SortedColumn = -1;
}

void TFolderModel::Clear() {
  std::vector<TNode>().swap(Nodes);
  std::vector<uint32_t>().swap(Children);
  SortedColumn = -1;
}

void TFolderModel::FreeFileGroups() {
  FileGroupRecords.clear();
  FileGroupNodes.clear();
}

double TFolderModel::GroupModified(uint32_t node) const {
  return IsFileGroup(node) ? reinterpret_cast<const TFileGroupRecord*>(Nodes[node].Entry)->GroupModified : 0;
}

const TFileEntry* TFolderModel::PercentBase(uint32_t node) const {
  const uint32_t parent = Nodes[node].Parent;
  return Nodes[parent == NoNode ? node : parent].Entry;
}

TFolderNodeData TFolderModel::Data(uint32_t node) const {
  const TFileEntry* base = Nodes[node].Parent == NoNode ? nullptr : PercentBase(node);
  return {IsFileGroup(node), GroupModified(node), Level(node), base, Nodes[node].Entry};
}

uint64_t TFolderModel::SortKey(uint32_t node, int column) const {
  return KeysByNode.empty() ? ColumnKey(node, column) : KeysByNode[node];
}

uint64_t TFolderModel::ColumnKey(uint32_t node, int column) const {
  const TFileEntry& e = *Nodes[node].Entry;
  switch (column) {
    case colFolder: return IsFileGroup(node) ? 1 : 0;  // the group after its siblings
    case colPercent:
    case colSize: return e.TotalSize();
    case colFiles: return e.TotalFiles();
    case colModified: return TimeKey(IsFileGroup(node) ? GroupModified(node) : e.Modified);
    case colAttributes: return e.Attributes;
    case colFolders: return e.TotalFolders();
    case colItems: return uint64_t(e.TotalFiles()) + e.TotalFolders();
    default: return 0;
  }
}

int TFolderModel::vstCompareNodes(uint32_t a, uint32_t b, int column) const {
  const uint64_t ka = SortKey(a, column), kb = SortKey(b, column);
  if (ka != kb) return ka > kb ? 1 : -1;
  return CompareTieBreak(Nodes[a].Entry, Nodes[b].Entry);
}

void TFolderModel::SortChildren(uint32_t firstParent, uint32_t endParent, int column, bool descending) {
  // Each node's children on their own; the keys are read once into a small array, so that
  // only equal keys touch the entries again.
  std::vector<TNodeSortItem> items;
  auto before = [](const TNodeSortItem& x, const TNodeSortItem& y) {
    if (x.Key != y.Key) return x.Key < y.Key;
    if (x.Then != y.Then) return x.Then < y.Then;
    return CompareTieBreak(x.Entry, y.Entry) < 0;
  };
  for (uint32_t p = firstParent; p < endParent; ++p) {
    const uint32_t count = ChildCount(p);
    uint32_t* first = Children.data() + Nodes[p].FirstChild;
    if (count > 1) {
      items.clear();
      for (uint32_t i = 0; i < count; ++i)
        items.push_back({SortKey(first[i], column), KeysByNode.empty() ? 0 : ColumnKey(first[i], colSize),
                         Nodes[first[i]].Entry, first[i]});
      if (descending)
        std::sort(items.begin(), items.end(),
                  [&](const TNodeSortItem& x, const TNodeSortItem& y) { return before(y, x); });
      else std::sort(items.begin(), items.end(), before);
      for (uint32_t i = 0; i < count; ++i) first[i] = items[i].Node;
    }
    for (uint32_t i = 0; i < count; ++i) Nodes[first[i]].Row = i;
  }
}

void TFolderModel::Sort(int column, bool descending) {
  // Parents are independent: a few threads share them, each a run of parents holding about an
  // equal part of the children.
  const uint32_t n = Count();
  const unsigned parts = n < SortParallelFrom ? 1 : std::min(NodeSortThreads, std::max(1u, AvailableCpus()));
  std::vector<std::thread> threads;
  uint32_t from = 0;
  for (unsigned part = 1; part < parts; ++part) {
    const uint64_t share = uint64_t(Children.size()) * part / parts;
    uint32_t to = from;
    while (to < n && Nodes[to].FirstChild < share) ++to;
    threads.emplace_back([this, from, to, column, descending] { SortChildren(from, to, column, descending); });
    from = to;
  }
  SortChildren(from, n, column, descending);
  for (std::thread& t : threads) t.join();
  SortedColumn = column;
  SortedDescending = descending;
}

void TFolderModel::SortByKeys(std::span<const uint64_t> keys, int column, bool descending) {
  if (keys.size() < Count()) return;
  KeysByNode = keys;
  Sort(column, descending);
  KeysByNode = {};
}

size_t TFolderModel::Bytes() const {
  return Nodes.capacity() * sizeof(TNode) + Children.capacity() * sizeof(uint32_t) +
         FileGroupRecords.size() * sizeof(TFileGroupRecord) + FileGroupNodes.capacity() * sizeof(uint32_t);
}

}  // namespace tarvelo
