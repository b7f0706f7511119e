#pragma once
// Contiguous storage for the file table: entries in large chunks (their addresses never change,
// the views keep pointers to them) and names in a bump arena.
#include <cstdint>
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

// Names in the compact form of TNameView: one byte per unit when each unit fits, else UTF-16
// (aligned to two bytes).
class TNameArena {
public:
  // Longest name: what an entry's length holds.
  static constexpr size_t MaxUnits = 0xFFFF;

  // Copies `length` units (at most MaxUnits); returns the copy and whether it is wide.
  const void* Store(const char16_t* name, size_t length, bool& wide);
  void Clear() {
    Blocks.clear();
    Left = 0;
    Next = nullptr;
  }

private:
  std::vector<TLargeBlock> Blocks;
  uint8_t* Next = nullptr;
  size_t Left = 0;
};

}  // namespace tarvelo
