#pragma once
// The folders a change notifier follows, as a tree of names below the root: index 0 is the root
// (named by the root text given to the notifier), every other folder names its parent, which
// was added before it. Paths join with the file table's rules ("/" between names, none after a
// root that already ends in one), so they read exactly as FullPath writes them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

class TWatchFolders {
public:
  static constexpr uint32_t Root = 0;

  TWatchFolders();
  // Returns the new folder's index. The parent must have been added before.
  uint32_t Add(uint32_t parent, std::u16string_view name);
  size_t Size() const { return Folders.size(); }
  uint32_t Parent(uint32_t index) const { return Folders[index].Parent; }
  std::u16string_view Name(uint32_t index) const;
  // The full path of a folder below `root`.
  std::u16string Path(std::u16string_view root, uint32_t index) const;
  size_t MemoryBytes() const;
  // Back to the root alone, giving the memory back.
  void Clear();

private:
  struct TFolder {
    uint32_t Parent;
    uint32_t NameOffset;
    uint32_t NameLength;
  };
  std::vector<TFolder> Folders;
  std::u16string Names;
};

// Appends "/" and name to path, without doubling a separator that path already ends in.
void AppendPathName(std::u16string& path, std::u16string_view name);

}  // namespace tarvelo
