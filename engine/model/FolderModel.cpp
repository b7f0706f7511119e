#include "FolderModel.h"

#include "TreeCompare.h"
#include "platform/Cpu.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <type_traits>

namespace tarvelo {

namespace {

constexpr uint32_t SortParallelFrom = 100000;  // smaller trees sort on one thread
constexpr unsigned NodeSortThreads = 4;
constexpr size_t BuildPrefetchAhead = 8;  // entries: the table's entries lie all over memory

// Times as keys that sort like the doubles themselves.
uint64_t TimeKey(double t) {
  const uint64_t bits = std::bit_cast<uint64_t>(t);
  return bits & (uint64_t(1) << 63) ? ~bits : bits | (uint64_t(1) << 63);
}

}  // namespace

// A sort's keys, read once per node into a small array so that only equal keys touch the
// entries again; each thread keeps its own.
struct TFolderModel::TSortBuffers {
  struct TPlain {
    uint64_t Key;
    uint32_t Node;
  };
  struct TKeyed {  // SortByKeys: of equal keys, the sizes next
    uint64_t Key;
    uint64_t Then;
    uint32_t Node;
  };
  std::vector<TPlain> Plain;
  std::vector<TKeyed> Keyed;
  std::vector<uint32_t> Codes;  // a group's files in their new order, during Build
  std::vector<TFileEntry*> Pointers;
};

// One level of the build: the folder whose children are being added and its node.
struct TFolderModel::TBuildFrame {
  TFileEntry* Folder;
  uint32_t Node;
  uint32_t LastAdded;           // the last node this level added; NoNode after a group's file
  uint32_t FilesNode;           // the node that receives the folder's files, once the first is met
  TFileGroupRecord* Group;      // that node's record when it is a file group
  const TFileEntry* LastEntry;  // the last entry this level added
  uint32_t GroupIndex;          // the group's number among the groups
};

// How a build walks: the groups' files apart (the usual way), or every file a node among the
// others, for lists where that does not work.
struct TFolderModel::TBuildWalk {
  bool FilesApart = true;
  std::vector<uint32_t> Groups;  // the group nodes made
};

uint32_t TFolderModel::AddNode(TFileEntry* entry, uint32_t parent) {
  if (Pointers.empty() && !BuildCodes->Admit(entry)) KeepPointers();
  if (Pointers.empty()) Codes.push_back(BuildCodes->Encode(entry));
  else Pointers.push_back(entry);
  Slots.push_back(parent);
  return NodeCount++;
}

void TFolderModel::AddGroupFile(TFileEntry* entry) {
  if (Pointers.empty() && !BuildCodes->Admit(entry)) KeepPointers();
  if (Pointers.empty()) FileCodes.push_back(BuildCodes->Encode(entry));
  else FilePointers.push_back(entry);
}

void TFolderModel::KeepPointers() {
  // Entries beyond what the codes can tell apart: every node keeps a pointer from here on.
  Windows = BuildCodes->WindowStarts();
  Pointers.reserve(Slots.capacity());
  for (const uint32_t code : Codes) Pointers.push_back(Decode(code));
  FilePointers.reserve(FileCodes.capacity());
  for (const uint32_t code : FileCodes) FilePointers.push_back(Decode(code));
  std::vector<uint32_t>().swap(Codes);
  std::vector<uint32_t>().swap(FileCodes);
  std::vector<uintptr_t>().swap(Windows);
}

// One walk over the tree-ordered entries, adding the nodes. False when the groups' files
// cannot be kept apart: a group's files come in several runs, or an entry lies below a file.
bool TFolderModel::Walk(const TEntryList& entries, TFileEntry* root, TBuildWalk& walk) {
  root->Deleted = 0;
  std::vector<TBuildFrame> stack{{root, AddNode(root, NoNode), NoNode, NoNode, nullptr, nullptr, NoNode}};
  // The root leads the tree-ordered list; the walk starts behind it.
  size_t index = !entries.empty() && entries[0] == root ? 1 : 0;
  while (index < entries.size() && !stack.empty()) {
    TBuildFrame& f = stack.back();
    TFileEntry* e = entries[index];
    if (index + BuildPrefetchAhead < entries.size()) __builtin_prefetch(entries[index + BuildPrefetchAhead]);
    if (e->Parent != f.Folder) {
      // Everything below a folder follows it directly: either e starts the last added
      // folder's contents, or this folder's contents are complete.
      if (f.LastEntry && e->Parent == f.LastEntry) {
        if (f.LastAdded == NoNode) return false;
        stack.push_back({e->Parent, f.LastAdded, NoNode, NoNode, nullptr, nullptr, NoNode});
      } else stack.pop_back();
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
          f.FilesNode = AddNode(&group.Record, f.Node);
          f.Group = &group;
          f.GroupIndex = static_cast<uint32_t>(walk.Groups.size());
          walk.Groups.push_back(f.FilesNode);
          FileGroupNodes.push_back(f.FilesNode);
          if (walk.FilesApart)
            FileStart.push_back(static_cast<uint32_t>(std::max(FileCodes.size(), FilePointers.size())));
        }
      }
      parent = f.FilesNode;
      if (f.Group) f.Group->GroupModified = std::max(f.Group->GroupModified, e->Modified);
      if (f.Group && walk.FilesApart) {
        if (f.GroupIndex + 1 != walk.Groups.size()) return false;  // another group's files came between
        e->Deleted = 0;
        AddGroupFile(e);
        f.LastAdded = NoNode;
        f.LastEntry = e;
        ++index;
        continue;
      }
    }
    e->Deleted = 0;
    f.LastAdded = AddNode(e, parent);
    f.LastEntry = e;
    ++index;
  }
  return true;
}

void TFolderModel::Build(const TEntryList& entries, TFileEntry* root, uint32_t codeWindows) {
  Clear();
  if (!root) return;
  size_t groups = 0, groupFiles = 0;
  for (const TFileEntry* e : entries)
    if (e->IsFolder() && e->DirectFiles() >= GroupFileLimit) ++groups, groupFiles += e->DirectFiles();
  groupFiles = std::min(groupFiles, entries.size());
  const size_t records = FileGroupRecords.size(), groupNodes = FileGroupNodes.size();
  TBuildWalk walk;
  for (;;) {
    Codes.reserve(entries.size() + groups - (walk.FilesApart ? groupFiles : 0));
    Slots.reserve(Codes.capacity());
    if (walk.FilesApart) FileCodes.reserve(groupFiles);
    TEntryCodes codes(codeWindows);
    BuildCodes = &codes;
    const bool walked = Walk(entries, root, walk);
    BuildCodes = nullptr;
    if (walked) {
      if (Pointers.empty()) Windows = codes.WindowStarts();
      break;
    }
    // Every file a node of its own, as a list in any other order needs.
    Clear();
    FileGroupRecords.resize(records);
    FileGroupNodes.resize(groupNodes);
    walk = {false, {}};
  }
  Explicit = NodeCount;
  if (walk.FilesApart) {
    GroupNode = walk.Groups;
    const uint32_t files = static_cast<uint32_t>(std::max(FileCodes.size(), FilePointers.size()));
    FileStart.push_back(files);
    NodeCount += files;
    GroupReordered.assign(GroupNode.size(), 0);
    // Each group's files are numbered in the order of the first sort by size.
    SortAllGroupFiles(colSize, true, true);
  }
  LinkChildren(walk.Groups);
}

void TFolderModel::LinkChildren(const std::vector<uint32_t>& groups) {
  // Children in one array, grouped by parent in node order, each group in the order built.
  // Parents come before their children, so levels follow in one pass, and each node's parent
  // in Slots gives way to its slot. A group whose files are apart has no children here.
  const uint32_t n = Explicit;
  HasChildren.assign((n + 63) / 64, 0);
  for (uint32_t i = 1; i < n; ++i) HasChildren[Slots[i] >> 6] |= uint64_t(1) << (Slots[i] & 63);
  for (const uint32_t g : GroupNode) HasChildren[g >> 6] |= uint64_t(1) << (g & 63);
  RankBefore.resize(HasChildren.size());
  uint32_t inner = 0;
  for (size_t w = 0; w < HasChildren.size(); ++w) {
    RankBefore[w] = inner;
    inner += static_cast<uint32_t>(std::popcount(HasChildren[w]));
  }
  Inner.assign(inner + 1, {0, 0, 0, NoNode, NoNode});
  for (uint32_t i = 1; i < n; ++i) ++Inner[InnerOf(Slots[i]) + 1].FirstChild;
  for (uint32_t k = 1; k <= inner; ++k) Inner[k].FirstChild += Inner[k - 1].FirstChild;
  Children.resize(n ? n - 1 : 0);
  std::vector<uint32_t> filled(inner, 0);
  for (uint32_t i = 1; i < n; ++i) {
    const uint32_t parent = Slots[i], p = InnerOf(parent);
    Slots[i] = Inner[p].FirstChild + filled[p]++;
    Children[Slots[i]] = i;
    const uint32_t k = InnerOf(i);
    if (k != NoNode) Inner[k] = {Inner[k].FirstChild, (Inner[p].Level & ~GroupBit) + 1, i, parent, NoNode};
  }
  for (const uint32_t g : groups) Inner[InnerOf(g)].Level |= GroupBit;
  for (uint32_t g = 0; g < GroupNode.size(); ++g) Inner[InnerOf(GroupNode[g])].Group = g;
  SortedColumn = -1;
}

void TFolderModel::Clear() {
  NodeCount = 0;
  std::vector<uint32_t>().swap(Codes);
  std::vector<TFileEntry*>().swap(Pointers);
  std::vector<uintptr_t>().swap(Windows);
  std::vector<uint32_t>().swap(Slots);
  std::vector<uint32_t>().swap(Children);
  std::vector<uint64_t>().swap(HasChildren);
  std::vector<uint32_t>().swap(RankBefore);
  std::vector<TInner>().swap(Inner);
  Explicit = 0;
  std::vector<uint32_t>().swap(FileCodes);
  std::vector<TFileEntry*>().swap(FilePointers);
  std::vector<uint32_t>().swap(FileStart);
  std::vector<uint32_t>().swap(GroupNode);
  std::vector<uint8_t>().swap(GroupReordered);
  std::vector<uint32_t>().swap(FileOrder);
  std::vector<uint32_t>().swap(FileRow);
  SortedColumn = -1;
}

void TFolderModel::FreeFileGroups() {
  FileGroupRecords.clear();
  FileGroupNodes.clear();
}

int32_t TFolderModel::Level(uint32_t node) const {
  if (node >= Explicit) return node < NodeCount ? Level(Parent(node)) + 1 : 0;
  const uint32_t k = InnerOf(node);
  if (k != NoNode) return static_cast<int32_t>(Inner[k].Level & ~GroupBit);
  return node == 0 ? 0 : static_cast<int32_t>(Inner[InnerHolding(Slots[node])].Level & ~GroupBit) + 1;
}

double TFolderModel::GroupModified(uint32_t node) const {
  return IsFileGroup(node) ? reinterpret_cast<const TFileGroupRecord*>(Entry(node))->GroupModified : 0;
}

const TFileEntry* TFolderModel::PercentBase(uint32_t node) const {
  const uint32_t parent = Parent(node);
  return Entry(parent == NoNode ? node : parent);
}

TFolderNodeData TFolderModel::Data(uint32_t node) const {
  const TFileEntry* base = node == 0 ? nullptr : PercentBase(node);
  return {IsFileGroup(node), GroupModified(node), Level(node), base, Entry(node)};
}

uint64_t TFolderModel::SortKey(uint32_t node, int column) const {
  return KeysByNode.empty() ? ColumnKey(node, column) : KeysByNode[node];
}

uint64_t TFolderModel::ColumnKey(uint32_t node, int column) const {
  const TFileEntry& e = *Entry(node);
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
  return CompareTieBreak(Entry(a), Entry(b));
}

void TFolderModel::SortChildren(uint32_t firstInner, uint32_t endInner, int column, bool descending) {
  // Each node's children on their own; the keys are read once into a small array, so that
  // only equal keys touch the entries again.
  TSortBuffers buffers;
  for (uint32_t k = firstInner; k < endInner; ++k) {
    const uint32_t count = Inner[k + 1].FirstChild - Inner[k].FirstChild;
    uint32_t* first = Children.data() + Inner[k].FirstChild;
    if (count > 1) SortNodes(first, count, column, descending, buffers);
    for (uint32_t i = 0; i < count; ++i) Slots[first[i]] = Inner[k].FirstChild + i;
  }
}

void TFolderModel::SortNodes(uint32_t* nodes, uint32_t count, int column, bool descending,
                             TSortBuffers& buffers) const {
  auto sort = [&](auto& items) {
    using TItem = std::decay_t<decltype(items[0])>;
    constexpr bool keyed = std::is_same_v<TItem, TSortBuffers::TKeyed>;
    auto before = [this](const TItem& x, const TItem& y) {
      if (x.Key != y.Key) return x.Key < y.Key;
      if constexpr (keyed)
        if (x.Then != y.Then) return x.Then < y.Then;
      return CompareTieBreak(Entry(x.Node), Entry(y.Node)) < 0;
    };
    items.clear();
    items.reserve(count);  // exactly: the threads' items are the sort's largest buffers
    for (uint32_t i = 0; i < count; ++i) {
      if constexpr (keyed) items.push_back({SortKey(nodes[i], column), ColumnKey(nodes[i], colSize), nodes[i]});
      else items.push_back({SortKey(nodes[i], column), nodes[i]});
    }
    if (descending) std::sort(items.begin(), items.end(), [&](const TItem& x, const TItem& y) { return before(y, x); });
    else std::sort(items.begin(), items.end(), before);
    for (uint32_t i = 0; i < count; ++i) nodes[i] = items[i].Node;
  };
  if (KeysThenBySize) sort(buffers.Keyed);
  else sort(buffers.Plain);
}

bool TFolderModel::InOrder(uint32_t firstNode, uint32_t count, int column, bool descending) const {
  for (uint32_t i = 1; i < count; ++i) {
    const uint32_t a = firstNode + i - 1, b = firstNode + i;
    int order = 0;
    if (const uint64_t ka = SortKey(a, column), kb = SortKey(b, column); ka != kb) order = ka < kb ? -1 : 1;
    else if (KeysThenBySize && ColumnKey(a, colSize) != ColumnKey(b, colSize))
      order = ColumnKey(a, colSize) < ColumnKey(b, colSize) ? -1 : 1;
    else order = CompareTieBreak(Entry(a), Entry(b));
    if (descending ? order < 0 : order > 0) return false;
  }
  return true;
}

void TFolderModel::ReverseEqualSizes(uint32_t first, uint32_t count) {
  auto reverse = [&](auto& entries) {
    const auto begin = entries.begin() + first, end = begin + count;
    for (auto run = begin; run != end;) {
      const uint64_t size = Entry(Explicit + static_cast<uint32_t>(run - entries.begin()))->TotalSize();
      auto next = run + 1;
      while (next != end && Entry(Explicit + static_cast<uint32_t>(next - entries.begin()))->TotalSize() == size)
        ++next;
      std::reverse(run, next);
      run = next;
    }
  };
  if (FilePointers.empty()) reverse(FileCodes);
  else reverse(FilePointers);
}

void TFolderModel::SortGroupFiles(uint32_t firstGroup, uint32_t endGroup, int column, bool descending, bool renumber,
                                  const std::function<void()>& needRows) {
  TSortBuffers buffers;
  std::vector<uint32_t> nodes;
  for (uint32_t g = firstGroup; g < endGroup; ++g) {
    const uint32_t first = FileStart[g], count = FileStart[g + 1] - first;
    // The table's tree order has the files by size, equal sizes by name: the order of the
    // first sort once those runs are turned round.
    if (renumber && column == colSize && descending && KeysByNode.empty()) ReverseEqualSizes(first, count);
    // Files shown in the order of their numbers need no rows, nor a sort's buffers.
    if (InOrder(Explicit + first, count, column, descending)) {
      GroupReordered[g] = 0;
      continue;
    }
    nodes.resize(count);
    // In the order shown: mostly sorted already.
    for (uint32_t row = 0; row < count; ++row)
      nodes[row] = Explicit + (GroupReordered[g] ? FileOrder[first + row] : first + row);
    SortNodes(nodes.data(), count, column, descending, buffers);
    if (renumber) {
      // Before any number is given out: the files themselves take the order.
      std::vector<uint32_t>& codes = buffers.Codes;
      std::vector<TFileEntry*>& pointers = buffers.Pointers;
      if (FilePointers.empty()) {
        codes.resize(count);
        for (uint32_t i = 0; i < count; ++i) codes[i] = FileCodes[nodes[i] - Explicit];
        std::copy(codes.begin(), codes.end(), FileCodes.begin() + first);
      } else {
        pointers.resize(count);
        for (uint32_t i = 0; i < count; ++i) pointers[i] = FilePointers[nodes[i] - Explicit];
        std::copy(pointers.begin(), pointers.end(), FilePointers.begin() + first);
      }
      continue;
    }
    bool inOrder = true;
    for (uint32_t i = 0; i < count && inOrder; ++i) inOrder = nodes[i] == Explicit + first + i;
    GroupReordered[g] = !inOrder;
    if (inOrder) continue;
    needRows();
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t f = nodes[i] - Explicit;
      FileOrder[first + i] = f;
      FileRow[f] = i;
    }
  }
}

void TFolderModel::SortAllGroupFiles(int column, bool descending, bool renumber) {
  const uint32_t groups = static_cast<uint32_t>(GroupNode.size());
  if (groups == 0) return;
  const uint32_t files = FileStart.back();
  const unsigned parts = files < SortParallelFrom ? 1 : std::min(NodeSortThreads, std::max(1u, AvailableCpus()));
  // The rows are made when the first group leaves the order of its numbers.
  std::once_flag rowsMade;
  const std::function<void()> needRows = [&] {
    std::call_once(rowsMade, [this, files] {
      if (FileOrder.size() == files) return;
      FileOrder.assign(files, 0);
      FileRow.assign(files, 0);
    });
  };
  std::vector<std::thread> threads;
  uint32_t from = 0;
  for (unsigned part = 1; part < parts; ++part) {
    const uint64_t share = uint64_t(files) * part / parts;
    uint32_t to = from;
    while (to < groups && FileStart[to] < share) ++to;
    threads.emplace_back([=, this, &needRows] { SortGroupFiles(from, to, column, descending, renumber, needRows); });
    from = to;
  }
  SortGroupFiles(from, groups, column, descending, renumber, needRows);
  for (std::thread& t : threads) t.join();
  if (std::find(GroupReordered.begin(), GroupReordered.end(), 1) == GroupReordered.end()) {
    std::vector<uint32_t>().swap(FileOrder);
    std::vector<uint32_t>().swap(FileRow);
  }
}

void TFolderModel::Sort(int column, bool descending) {
  // Parents are independent: a few threads share them, each a run of parents holding about an
  // equal part of the children.
  const uint32_t inner = Inner.empty() ? 0 : static_cast<uint32_t>(Inner.size() - 1);
  const unsigned parts =
      Children.size() < SortParallelFrom ? 1 : std::min(NodeSortThreads, std::max(1u, AvailableCpus()));
  std::vector<std::thread> threads;
  uint32_t from = 0;
  for (unsigned part = 1; part < parts; ++part) {
    const uint64_t share = uint64_t(Children.size()) * part / parts;
    uint32_t to = from;
    while (to < inner && Inner[to].FirstChild < share) ++to;
    threads.emplace_back([this, from, to, column, descending] { SortChildren(from, to, column, descending); });
    from = to;
  }
  SortChildren(from, inner, column, descending);
  for (std::thread& t : threads) t.join();
  SortAllGroupFiles(column, descending, false);
  SortedColumn = column;
  SortedDescending = descending;
}

void TFolderModel::SortByKeys(std::span<const uint64_t> keys, int column, bool descending, bool thenBySize) {
  if (keys.size() < Count()) return;
  KeysByNode = keys;
  KeysThenBySize = thenBySize;
  Sort(column, descending);
  KeysByNode = {};
  KeysThenBySize = false;
}

size_t TFolderModel::Bytes() const {
  auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return bytes(Codes) + bytes(Pointers) + bytes(Windows) + bytes(Slots) + bytes(Children) + bytes(HasChildren) +
         bytes(RankBefore) + bytes(Inner) + FileGroupRecords.size() * sizeof(TFileGroupRecord) + bytes(FileGroupNodes) +
         bytes(FileCodes) + bytes(FilePointers) + bytes(FileStart) + bytes(GroupNode) + bytes(GroupReordered) +
         bytes(FileOrder) + bytes(FileRow);
}

}  // namespace tarvelo
