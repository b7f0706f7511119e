#include "WatchFolders.h"

#include <stdexcept>

namespace tarvelo {

TWatchFolders::TWatchFolders() { Folders.push_back({Root, 0, 0}); }

uint32_t TWatchFolders::Add(uint32_t parent, std::u16string_view name) {
  // Parents come first, which also keeps every walk up the chain finite.
  if (parent >= Folders.size()) throw std::invalid_argument("watch folder added before its parent");
  Folders.push_back({parent, static_cast<uint32_t>(Names.size()), static_cast<uint32_t>(name.size())});
  Names.append(name);
  return static_cast<uint32_t>(Folders.size() - 1);
}

std::u16string_view TWatchFolders::Name(uint32_t index) const {
  const TFolder& f = Folders[index];
  return std::u16string_view(Names).substr(f.NameOffset, f.NameLength);
}

std::u16string TWatchFolders::Path(std::u16string_view root, uint32_t index) const {
  // Chains can be deeper than any recursion should go: collect the names bottom up.
  thread_local std::vector<uint32_t> chain;
  chain.clear();
  for (uint32_t i = index; i != Root; i = Folders[i].Parent) chain.push_back(i);
  std::u16string path(root);
  for (size_t k = chain.size(); k-- > 0;) AppendPathName(path, Name(chain[k]));
  return path;
}

void TWatchFolders::Clear() {
  std::vector<TFolder>{{Root, 0, 0}}.swap(Folders);
  std::u16string().swap(Names);  // a move from an empty string would keep the capacity
}

size_t TWatchFolders::MemoryBytes() const {
  return Folders.capacity() * sizeof(TFolder) + Names.capacity() * sizeof(char16_t);
}

void AppendPathName(std::u16string& path, std::u16string_view name) {
  if (path.empty() || path.back() != u'/') path += u'/';
  path += name;
}

}  // namespace tarvelo
