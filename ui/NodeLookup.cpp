/*
 * Resolves a full path to a node of the scan tree. The part below the root is split into parent
 * folder and name; the parent is walked to from node 0, then the name is looked up by hash among
 * its children. A folder is indexed on its first lookup, as one run of Slots that Runs remembers,
 * and the last parent is kept so that successive paths in one folder skip the walk. These caches
 * hold node numbers of one tree, so Clear has to come before lookups in another.
 */
#include "NodeLookup.h"

#include <algorithm>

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

std::u16string_view NameOf(const TFileEntry* e) {
  return e->Name ? std::u16string_view(e->Name, e->NameLength) : std::u16string_view();
}

}  // namespace

// With root "/data", "/data/a/b.txt" gives "a/b.txt" and "/data" gives an empty view, which means
// the root itself, unlike nullopt. The result points into path.
std::optional<std::u16string_view> PathBelowRoot(std::u16string_view root, std::u16string_view path) {
  if (root.empty() || !path.starts_with(root)) return std::nullopt;
  std::u16string_view rest = path.substr(root.size());
  if (root.back() == u'/' || rest.empty()) return rest;  // "/" and "/data/" end in their separator
  if (rest.front() != u'/') return std::nullopt;         // "/data" is no part of "/database"
  return rest.substr(1);
}

uint32_t TNodeLookup::FindNodeByPath(const TTreeNodes& nodes, std::u16string_view root, std::u16string_view path) {
  const std::optional<std::u16string_view> rest = PathBelowRoot(root, path);
  if (!rest || nodes.Empty()) return TTreeNodes::NoNode;
  if (rest->empty()) return 0;
  const size_t slash = rest->rfind(u'/');
  // For "/data//x" below "/data" the rest is "/x"; its empty parent would otherwise be taken for
  // the root.
  if (slash == 0) return TTreeNodes::NoNode;  // an empty first name
  const std::u16string_view parentPath = slash == std::u16string_view::npos ? std::u16string_view() : rest->substr(0, slash);
  const std::u16string_view name = slash == std::u16string_view::npos ? *rest : rest->substr(slash + 1);
  // The NoNode test matters for names directly in the root, whose empty parent path equals a
  // cleared LastParentPath.
  if (LastParent == TTreeNodes::NoNode || parentPath != LastParentPath) {
    const uint32_t parent = FindFolder(nodes, parentPath);
    if (parent == TTreeNodes::NoNode) return TTreeNodes::NoNode;
    LastParent = parent;
    LastParentPath = parentPath;
  }
  return FindChild(nodes, LastParent, name);
}

uint32_t TNodeLookup::FindFolder(const TTreeNodes& nodes, std::u16string_view relative) {
  uint32_t node = 0;
  while (!relative.empty() && node != TTreeNodes::NoNode) {
    const size_t slash = relative.find(u'/');
    node = FindChild(nodes, node, relative.substr(0, slash));
    relative = slash == std::u16string_view::npos ? std::u16string_view() : relative.substr(slash + 1);
  }
  return node != TTreeNodes::NoNode && nodes.Entry(node)->IsFolder() ? node : TTreeNodes::NoNode;
}

uint32_t TNodeLookup::FindChild(const TTreeNodes& nodes, uint32_t folder, std::u16string_view name) {
  if (name.empty() || !nodes.Entry(folder)->IsFolder()) return TTreeNodes::NoNode;
  const TRun& run = IndexOf(nodes, folder);
  const uint32_t hash = NameHash(name);
  // Taken only after IndexOf, which may grow Slots and invalidate iterators.
  auto first = Slots.begin() + run.Start;
  auto last = first + run.Length;
  auto it = std::lower_bound(first, last, hash, [](const TSlot& s, uint32_t h) { return s.Hash < h; });
  // Different names can share a hash, so the name itself decides.
  for (; it != last && it->Hash == hash; ++it)
    if (NameOf(nodes.Entry(it->Node)) == name) return it->Node;
  return TTreeNodes::NoNode;
}

const TNodeLookup::TRun& TNodeLookup::IndexOf(const TTreeNodes& nodes, uint32_t folder) {
  if (auto it = Runs.find(folder); it != Runs.end()) return it->second;
  const auto start = static_cast<uint32_t>(Slots.size());
  auto add = [&](uint32_t node) {
    if (nodes.Entry(node)->HasName()) Slots.push_back({NameHash(NameOf(nodes.Entry(node))), node});
  };
  for (uint32_t row = 0; row < nodes.ChildCount(folder); ++row) {
    const uint32_t child = nodes.Child(folder, row);
    if (!nodes.IsFileGroup(child)) {
      add(child);
      continue;
    }
    // A file group is a row of the tree but no part of a path, so its files are indexed as the
    // folder's own.
    for (uint32_t file = 0; file < nodes.ChildCount(child); ++file) add(nodes.Child(child, file));
  }
  // Sorts the new run only; earlier runs keep their offsets.
  std::sort(Slots.begin() + start, Slots.end(), [](const TSlot& a, const TSlot& b) { return a.Hash < b.Hash; });
  return Runs.emplace(folder, TRun{start, static_cast<uint32_t>(Slots.size() - start)}).first->second;
}

void TNodeLookup::Clear() {
  // Swapping releases the memory, which clear() would keep as capacity.
  std::vector<TSlot>().swap(Slots);
  Runs = {};
  LastParentPath.clear();
  LastParent = TTreeNodes::NoNode;
}

size_t TNodeLookup::Bytes() const {
  // A node of the map holds its key, value and next pointer, beside one bucket pointer.
  return Slots.capacity() * sizeof(TSlot) + Runs.size() * (sizeof(void*) * 2 + sizeof(uint32_t) + sizeof(TRun)) +
         Runs.bucket_count() * sizeof(void*) + LastParentPath.capacity() * sizeof(char16_t);
}

}  // namespace tarvelo
