#pragma once
// Contiguous storage for the file table: entries in large chunks (their addresses never change,
// the views keep pointers to them) and names in a bump arena.
#include <memory>
#include <vector>

#include "FileEntry.h"

namespace tarvelo {

class TEntryArena {
 public:
  static constexpr size_t ChunkEntries = 16384;

  TFileEntry* New() {
    if (Used == ChunkEntries || Chunks.empty()) {
      Chunks.emplace_back(new TFileEntry[ChunkEntries]);
      Used = 0;
    }
    return &Chunks.back()[Used++];
  }
  void Clear() {
    Chunks.clear();
    Used = 0;
  }
  size_t Bytes() const { return Chunks.size() * ChunkEntries * sizeof(TFileEntry); }

 private:
  std::vector<std::unique_ptr<TFileEntry[]>> Chunks;
  size_t Used = 0;
};

class TNameArena {
 public:
  static constexpr size_t BlockUnits = 1 << 20;

  // Copies `length` units and a terminating zero; returns the copy.
  const char16_t* Store(const char16_t* name, size_t length);
  void Clear() {
    Blocks.clear();
    Left = 0;
    Next = nullptr;
  }

 private:
  std::vector<std::unique_ptr<char16_t[]>> Blocks;
  char16_t* Next = nullptr;
  size_t Left = 0;
};

}  // namespace tarvelo
