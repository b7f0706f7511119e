#pragma once
// Contiguous storage for the file table: entries in large chunks (their addresses never change,
// the views keep pointers to them) and names in a bump arena.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "EntryChunks.h"
#include "FileEntry.h"
#include "platform/Memory.h"

namespace tarvelo {

class TEntryArena {
public:
  static constexpr size_t ChunkEntries = entry_chunks::ChunkEntries;

  TEntryArena() = default;
  TEntryArena(const TEntryArena&) = delete;
  TEntryArena& operator=(const TEntryArena&) = delete;
  ~TEntryArena() { Clear(); }

  TFileEntry* New() {
    if (Used == ChunkEntries || Chunks.empty()) AddChunk();
    // The block is zero-filled, which is what a new entry holds.
    return new (static_cast<TFileEntry*>(Chunks.back().Block.get()) + Used++) TFileEntry;
  }
  // The last chunk's pages that no entry uses yet go back to the system (after a scan).
  void ReleaseUnused() {
    if (!Chunks.empty())
      ReleaseUnusedPages(Chunks.back().Block.get(), Used * sizeof(TFileEntry), entry_chunks::BlockNumberOffset);
  }
  void Clear() {
    for (const TChunk& c : Chunks) entry_chunks::RemoveEntryBlock(c.Number);
    Chunks.clear();
    Sides.clear();
    ByAddress.clear();
    SideChunks = 0;
    Used = 0;
  }
  // At most this many chunks, fewer than the process can number (tests of the limit).
  void LimitChunks(size_t chunks) { ChunkLimit = chunks; }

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
  struct TChunk {
    TLargeBlock Block;
    uint32_t Number;
  };
  void AddChunk();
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
    return static_cast<size_t>(e - static_cast<const TFileEntry*>(Chunks[chunk].Block.get()));
  }

  std::vector<TChunk> Chunks;
  std::vector<std::unique_ptr<uint64_t[]>> Sides;  // one per chunk, null until used
  std::vector<TChunkAt> ByAddress;                 // the chunks by address, to find an entry's
  size_t SideChunks = 0;
  size_t Used = 0;
  size_t ChunkLimit = entry_chunks::MaxEntryChunks;
};

// Names in the compact form of TNameView: one byte per unit when each unit fits, else UTF-16
// (aligned to two bytes), in numbered blocks (EntryChunks.h).
class TNameArena {
public:
  // Longest name: what an entry's length holds.
  static constexpr size_t MaxUnits = 0xFFFF;
  // The reference of a name that was given empty: no block, and not 0 (no name).
  static constexpr uint64_t EmptyName = 1;

  TNameArena() = default;
  TNameArena(const TNameArena&) = delete;
  TNameArena& operator=(const TNameArena&) = delete;
  ~TNameArena() { Clear(); }

  // Copies `length` units (at most MaxUnits); returns the copy's reference and whether it is
  // wide.
  uint64_t Store(const char16_t* name, size_t length, bool& wide);
  // The last block's pages that no name uses yet go back to the system (after a scan).
  void ReleaseUnused() {
    if (!Blocks.empty()) ReleaseUnusedPages(Blocks.back().Block.get(), Used);
  }
  void Clear();

private:
  struct TBlock {
    TLargeBlock Block;
    uint32_t Number;
  };
  std::vector<TBlock> Blocks;
  size_t Used = LargeBlockBytes;  // of the last block
};

}  // namespace tarvelo
