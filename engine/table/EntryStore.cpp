/*
 * Grows the table's entry and name storage one large block at a time. Each new block is numbered
 * in the process's directory, so references made from it can be read back without the arena.
 * Clearing the names gives up the numbers before the blocks.
 */
#include "EntryStore.h"

#include <cstring>

#include "EngineError.h"

namespace tarvelo {

void TEntryArena::AddChunk() {
  if (Chunks.size() >= ChunkLimit)
    throw TEngineError("Too many files: the file table holds at most " + std::to_string(ChunkLimit * ChunkEntries) +
                       " entries");
  TLargeBlock block(AllocateLargeBlock());
  const uint32_t number = entry_chunks::AddEntryBlock(block.get());
  Chunks.push_back({std::move(block), number});
  Sides.emplace_back();
  const TChunkAt at{reinterpret_cast<uintptr_t>(Chunks.back().Block.get()), Chunks.size() - 1};
  // Blocks may come at any address, so the sorted insert keeps ChunkOf's binary search valid;
  // Index still follows creation order, as Sides does.
  ByAddress.insert(std::upper_bound(ByAddress.begin(), ByAddress.end(), at.Base,
                                    [](uintptr_t base, const TChunkAt& c) { return base < c.Base; }),
                   at);
  Used = 0;
}

uint64_t TNameArena::Store(const char16_t* name, size_t length, bool& wide) {
  wide = !FitsLatin(name, length);
  // Wide units need an even offset: with Used at 5, pad is 1 and the name starts at 6.
  const size_t pad = wide ? Used & 1 : 0;
  const size_t need = pad + (wide ? 2 * length : length);
  // A name of MaxUnits wide units takes 128 KiB: it always fits a new block.
  static_assert(2 * MaxUnits + 1 <= LargeBlockBytes);
  if (need > LargeBlockBytes - Used) {
    TLargeBlock block(AllocateLargeBlock());
    const uint32_t number = entry_chunks::AddNameBlock(block.get());
    Blocks.push_back({std::move(block), number});
    Used = 0;
    // Runs once more at most, with pad worked out again from offset 0.
    return Store(name, length, wide);
  }
  const size_t offset = Used + pad;
  uint8_t* copy = static_cast<uint8_t*>(Blocks.back().Block.get()) + offset;
  if (wide) std::memcpy(copy, name, 2 * length);
  else
    for (size_t i = 0; i < length; ++i) copy[i] = static_cast<uint8_t>(name[i]);
  Used += need;
  return uint64_t(Blocks.back().Number) << entry_chunks::NameOffsetBits | offset;
}

void TNameArena::Clear() {
  for (const TBlock& b : Blocks) entry_chunks::RemoveNameBlock(b.Number);
  Blocks.clear();
  // Counts as full, so the next name opens a block before Blocks.back() is read.
  Used = LargeBlockBytes;
}

}  // namespace tarvelo
