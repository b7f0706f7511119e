#pragma once
// Contiguous storage for the file table: entries in large chunks (their addresses never change,
// the views keep pointers to them) and names in a bump arena.
#include <memory>
#include <new>
#include <vector>

#include "FileEntry.h"
#include "platform/Memory.h"

namespace tarvelo {

class TEntryArena {
public:
  static constexpr size_t ChunkEntries = LargeBlockBytes / sizeof(TFileEntry);

  TFileEntry* New() {
    if (Used == ChunkEntries || Chunks.empty()) {
      Chunks.emplace_back(AllocateLargeBlock());
      Used = 0;
    }
    // The block is zero-filled, which is what a new entry holds.
    return new (static_cast<TFileEntry*>(Chunks.back().get()) + Used++) TFileEntry;
  }
  void Clear() {
    Chunks.clear();
    Used = 0;
  }

private:
  std::vector<TLargeBlock> Chunks;
  size_t Used = 0;
};

class TNameArena {
public:
  static constexpr size_t BlockUnits = LargeBlockBytes / sizeof(char16_t);

  // Copies `length` units and a terminating zero; returns the copy.
  const char16_t* Store(const char16_t* name, size_t length);
  void Clear() {
    Blocks.clear();
    LongNames.clear();
    Left = 0;
    Next = nullptr;
  }

private:
  std::vector<TLargeBlock> Blocks;
  std::vector<std::unique_ptr<char16_t[]>> LongNames;  // longer than a quarter block
  char16_t* Next = nullptr;
  size_t Left = 0;
};

}  // namespace tarvelo
