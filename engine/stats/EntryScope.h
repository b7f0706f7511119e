#pragma once
// Which entries of a table lie below a folder and are not marked deleted, answered for every
// file of a large table without memory that grows with it: the answer for each folder is kept in
// a fixed cache, so that most files cost one look-up of their parent.
#include <array>
#include <cstdint>

#include "FileEntry.h"

namespace tarvelo {

class TEntryScope {
public:
  // scope: the folder whose files count; null: every file of the table.
  explicit TEntryScope(const TFileEntry* scope) : Scope(scope) {}

  // Whether file counts: not deleted, and scope (when set) among its ancestors, none of which is
  // deleted on the way.
  bool Contains(const TFileEntry* file) { return !file->Deleted && FolderCounts(file->Parent); }

private:
  bool FolderCounts(const TFileEntry* folder);
  bool Walk(const TFileEntry* folder);

  static constexpr size_t Slots = 4096;
  struct TSlot {
    const TFileEntry* Folder = nullptr;
    bool Counts = false;
  };
  static size_t SlotOf(const TFileEntry* folder) {
    return (reinterpret_cast<uintptr_t>(folder) >> 4) * 0x9E3779B97F4A7C15ull >> 52;
  }

  const TFileEntry* Scope;
  std::array<TSlot, Slots> Cache{};
};

}  // namespace tarvelo
