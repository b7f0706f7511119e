#pragma once
// Large blocks for the file table's arenas: whole 2 MiB pages where the system offers them, so
// that filling a table of millions of entries takes few page faults.
#include <cstddef>
#include <memory>

namespace tarvelo {

constexpr size_t LargeBlockBytes = size_t(2) << 20;

// A zero-filled block of LargeBlockBytes, aligned to its size; raises std::bad_alloc when none is left.
void* AllocateLargeBlock();
void FreeLargeBlock(void* block);

// Makes the C library hand freed buffers of a scan's size back to the system at once (where it
// would otherwise keep them); once per process, before a scan fills the table.
void ReturnFreedBuffersToSystem();
// The whole pages of a large block between its first `used` bytes and `end` go back to the
// system (and read as zeros again when next touched), and the block stays in small pages: the
// last block of an arena, once a scan has filled what it will, holds a whole huge page for its
// few entries. What lies from `end` on stays (an entry block's number, at its end).
void ReleaseUnusedPages(void* block, size_t used, size_t end = LargeBlockBytes);
// Gives the system back what the C library keeps of freed small allocations, from every
// thread's heap (a scan's helper threads leave theirs full of them): after a scan, before its
// results are summed, sorted and shown, and now and then during a folder scan.
void ReleaseFreedMemory();

struct TLargeBlockDeleter {
  void operator()(void* block) const { FreeLargeBlock(block); }
};
using TLargeBlock = std::unique_ptr<void, TLargeBlockDeleter>;

}  // namespace tarvelo
