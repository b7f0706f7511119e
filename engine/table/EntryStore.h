#pragma once
// Contiguous storage for the file table: entries in large chunks (their addresses never change,
// the views keep pointers to them) and names in a bump arena.
#include <algorithm>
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
    if (Used == ChunkEntries || Chunks.empty()) AddChunk();
    // The block is zero-filled, which is what a new entry holds.
    return new (static_cast<TFileEntry*>(Chunks.back().get()) + Used++) TFileEntry;
  }
  // The last chunk's pages that no entry uses yet go back to the system (after a scan).
  void ReleaseUnused() {
    if (!Chunks.empty()) ReleaseUnusedPages(Chunks.back().get(), Used * sizeof(TFileEntry));
  }
  void Clear() {
    Chunks.clear();
    Sides.clear();
    ByAddress.clear();
    SideChunks = 0;
    Used = 0;
  }

  // The side column: one 64-bit value per entry slot, beside the entry chunks, allocated for a
  // chunk only when a value is first set there (0 until then). An entry made elsewhere (the
  // views' copies) has none: it reads 0.
  bool HasSide() const { return SideChunks != 0; }
  uint64_t SideValue(const TFileEntry* e) const {
    const size_t chunk = ChunkOf(e);
    const uint64_t* side = chunk == NoChunk ? nullptr : Sides[chunk].get();
    return side ? side[Slot(e, chunk)] : 0;
  }
  // Only for an entry of this arena.
  uint64_t& SideRef(const TFileEntry* e) {
    const size_t chunk = ChunkOf(e);
    std::unique_ptr<uint64_t[]>& side = Sides[chunk];
    if (!side) side.reset(new uint64_t[ChunkEntries]()), ++SideChunks;
    return side[Slot(e, chunk)];
  }

private:
  struct TChunkAt {
    uintptr_t Base;
    size_t Index;
  };
  void AddChunk() {
    Chunks.emplace_back(AllocateLargeBlock());
    Sides.emplace_back();
    const TChunkAt at{reinterpret_cast<uintptr_t>(Chunks.back().get()), Chunks.size() - 1};
    ByAddress.insert(std::upper_bound(ByAddress.begin(), ByAddress.end(), at.Base,
                                      [](uintptr_t base, const TChunkAt& c) { return base < c.Base; }),
                     at);
    Used = 0;
  }
  static constexpr size_t NoChunk = SIZE_MAX;
  size_t ChunkOf(const TFileEntry* e) const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(e);
    auto after = std::upper_bound(ByAddress.begin(), ByAddress.end(), address,
                                  [](uintptr_t a, const TChunkAt& c) { return a < c.Base; });
    if (after == ByAddress.begin() || address - std::prev(after)->Base >= ChunkEntries * sizeof(TFileEntry))
      return NoChunk;
    return std::prev(after)->Index;
  }
  size_t Slot(const TFileEntry* e, size_t chunk) const {
    return static_cast<size_t>(e - static_cast<const TFileEntry*>(Chunks[chunk].get()));
  }

  std::vector<TLargeBlock> Chunks;
  std::vector<std::unique_ptr<uint64_t[]>> Sides;  // one per chunk, null until used
  std::vector<TChunkAt> ByAddress;                 // the chunks by address, to find an entry's
  size_t SideChunks = 0;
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
  // The last block's pages that no name uses yet go back to the system (after a scan).
  void ReleaseUnused() {
    if (!Blocks.empty()) ReleaseUnusedPages(Blocks.back().get(), LargeBlockBytes - Left);
  }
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
