/*
 * Turns a reported path into a node number: it cuts off the root, finds the parent folder and
 * matches the last name among that folder's children. The walk to the parent and the last step use
 * separate maps, both filled by FindChild, which scans a folder on its first lookup and has Build
 * make a hash table on the second. The last parent found is kept between calls. Maps and cache
 * hold node numbers, so Clear must run before another tree is searched.
 */
#include "NodeLookup.h"

#include <vector>

namespace tarvelo {

namespace {

uint32_t NameHash(std::u16string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a over the code units
  for (char16_t c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Calls visit with each child of folder that a name can match: its own children and the files
// of its group (the group node has no name of its own), or only its subfolders; stops when
// visit returns true.
template <class TVisit>
void ForEachNamedChild(const TFolderModel& nodes, uint32_t folder, bool foldersOnly, TVisit&& visit) {
  for (uint32_t row = 0; row < nodes.ChildCount(folder); ++row) {
    const uint32_t child = nodes.Child(folder, row);
    const TFileEntry* e = nodes.Entry(child);
    if (!nodes.IsFileGroup(child)) {
      if (e->HasName() && (!foldersOnly || e->IsFolder()) && visit(child)) return;
      continue;
    }
    if (foldersOnly) continue;
    for (uint32_t file = 0; file < nodes.ChildCount(child); ++file)
      if (nodes.Entry(nodes.Child(child, file))->HasName() && visit(nodes.Child(child, file))) return;
  }
}

}  // namespace

// With root "/data", the path "/data/a/b" gives "a/b", and both "/data" and "/data/" give an empty
// rest, which stands for the root itself.
std::optional<std::u16string_view> PathBelowRoot(std::u16string_view root, std::u16string_view path) {
  if (root.empty() || !path.starts_with(root)) return std::nullopt;
  std::u16string_view rest = path.substr(root.size());
  if (root.back() == u'/' || rest.empty()) return rest;  // "/" and "/data/" end in their separator
  if (rest.front() != u'/') return std::nullopt;         // "/data" is no part of "/database"
  return rest.substr(1);
}

uint32_t TNodeLookup::FindNodeByPath(const TFolderModel& nodes, std::u16string_view root, std::u16string_view path) {
  const std::optional<std::u16string_view> rest = PathBelowRoot(root, path);
  if (!rest || nodes.Empty()) return TFolderModel::NoNode;
  if (rest->empty()) return 0;
  const size_t slash = rest->rfind(u'/');
  // For "/data//x" the rest is "/x"; its parent path would be empty and pass for the root.
  if (slash == 0) return TFolderModel::NoNode;  // an empty first name
  const std::u16string_view parentPath =
      slash == std::u16string_view::npos ? std::u16string_view() : rest->substr(0, slash);
  const std::u16string_view name = slash == std::u16string_view::npos ? *rest : rest->substr(slash + 1);
  // The NoNode test is needed because an empty LastParentPath is also the right parent path for
  // the root's own children. A failed walk leaves the cache as it was.
  if (LastParent == TFolderModel::NoNode || parentPath != LastParentPath) {
    const uint32_t parent = FindFolder(nodes, parentPath);
    if (parent == TFolderModel::NoNode) return TFolderModel::NoNode;
    LastParent = parent;
    LastParentPath = parentPath;
  }
  return FindChild(nodes, LastParent, name, false);
}

uint32_t TNodeLookup::FindFolder(const TFolderModel& nodes, std::u16string_view relative) {
  uint32_t node = 0;
  while (!relative.empty() && node != TFolderModel::NoNode) {
    const size_t slash = relative.find(u'/');
    node = FindChild(nodes, node, relative.substr(0, slash), true);
    relative = slash == std::u16string_view::npos ? std::u16string_view() : relative.substr(slash + 1);
  }
  return node != TFolderModel::NoNode && nodes.Entry(node)->IsFolder() ? node : TFolderModel::NoNode;
}

uint32_t TNodeLookup::FindChild(const TFolderModel& nodes, uint32_t folder, std::u16string_view name,
                                bool foldersOnly) {
  if (name.empty() || !nodes.Entry(folder)->IsFolder()) return TFolderModel::NoNode;
  auto [it, first] = (foldersOnly ? FolderIndexes : Indexes).try_emplace(folder);
  TIndex& index = it->second;
  // The empty entry just put in the map is the record of this first look; the next lookup of the
  // folder in the same map finds it and builds the table.
  if (first) {
    uint32_t found = TFolderModel::NoNode;
    ForEachNamedChild(nodes, folder, foldersOnly, [&](uint32_t child) {
      const TFileEntry* e = nodes.Entry(child);
      if (e->NameLength() != name.size() || e->NameView() != name) return false;
      found = child;
      return true;
    });
    return found;
  }
  if (!index.Slots) Build(nodes, folder, foldersOnly, index);
  const uint32_t hash = NameHash(name);
  // Build leaves at least one slot empty, so the probe also ends for a name that is not there. Of
  // equal names it meets the one inserted first, which is the one the scan above finds too.
  for (uint32_t i = hash & index.Mask;; i = (i + 1) & index.Mask) {
    const TSlot& slot = index.Slots[i];
    if (slot.Node == TFolderModel::NoNode) return TFolderModel::NoNode;
    if (slot.Hash == hash && nodes.Entry(slot.Node)->NameView() == name) return slot.Node;
  }
}

void TNodeLookup::Build(const TFolderModel& nodes, uint32_t folder, bool foldersOnly, TIndex& index) {
  thread_local std::vector<uint32_t> children;
  children.clear();
  ForEachNamedChild(nodes, folder, foldersOnly, [&](uint32_t child) {
    children.push_back(child);
    return false;
  });
  // Stays a power of two, so that the mask can wrap the probe, and above the number of children: 6
  // children need 6 + 2 + 1 = 9 and get 16 slots, no children get 2.
  uint32_t capacity = 2;
  std::u16string name;  // a one-byte name widened
  while (capacity < children.size() + children.size() / 3 + 1) capacity *= 2;
  index.Slots = std::make_unique<TSlot[]>(capacity);
  index.Mask = capacity - 1;
  // make_unique zeroes the slots, and 0 is the root's node, so the empty mark has to be written.
  for (uint32_t i = 0; i < capacity; ++i) index.Slots[i] = {0, TFolderModel::NoNode};
  for (const uint32_t child : children) {
    // FindChild hashes 16-bit units, so a name stored in one byte per character must be widened to
    // get the same hash.
    const uint32_t hash = NameHash(nodes.Entry(child)->NameView().In(name));
    uint32_t i = hash & index.Mask;
    while (index.Slots[i].Node != TFolderModel::NoNode) i = (i + 1) & index.Mask;
    index.Slots[i] = {hash, child};
  }
  Indexed += children.size();
  SlotCount += capacity;
}

void TNodeLookup::Clear() {
  // Swapping with an empty map gives the buckets back too, which clear() need not do.
  std::unordered_map<uint32_t, TIndex>().swap(Indexes);
  std::unordered_map<uint32_t, TIndex>().swap(FolderIndexes);
  Indexed = SlotCount = 0;
  LastParentPath.clear();
  LastParent = TFolderModel::NoNode;
}

size_t TNodeLookup::Bytes() const {
  // A node of the map holds its key, value and next pointer, beside one bucket pointer; each
  // allocation costs the allocator about two words more.
  const size_t maps = Indexes.size() + FolderIndexes.size();
  return SlotCount * sizeof(TSlot) + maps * (sizeof(void*) * 6 + sizeof(uint32_t) + sizeof(TIndex)) +
         (Indexes.bucket_count() + FolderIndexes.bucket_count()) * sizeof(void*) +
         LastParentPath.capacity() * sizeof(char16_t);
}

}  // namespace tarvelo
