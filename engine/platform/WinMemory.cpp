#include <windows.h>

#include <cstdint>
#include <new>

#include "Memory.h"

namespace tarvelo {

// Committed pages of VirtualAlloc are zero-filled. Large pages would need the "Lock pages in
// memory" right, which ordinary accounts lack, so these are normal pages. The block is aligned
// to its size (the table finds a block from an address within it): a span twice its size is
// reserved to find an aligned address, released, and the block placed there, again if another
// thread took that place meanwhile.
void* AllocateLargeBlock() {
  for (int attempt = 0; attempt < 64; ++attempt) {
    void* span = ::VirtualAlloc(nullptr, 2 * LargeBlockBytes, MEM_RESERVE, PAGE_NOACCESS);
    if (!span) break;
    const uintptr_t aligned =
        (reinterpret_cast<uintptr_t>(span) + LargeBlockBytes - 1) & ~uintptr_t(LargeBlockBytes - 1);
    ::VirtualFree(span, 0, MEM_RELEASE);
    void* block =
        ::VirtualAlloc(reinterpret_cast<void*>(aligned), LargeBlockBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block) return block;
  }
  throw std::bad_alloc();
}

void FreeLargeBlock(void* block) {
  if (block) ::VirtualFree(block, 0, MEM_RELEASE);
}

// The Windows heap returns large freed blocks by itself.
void ReleaseUnusedPages(void*, size_t, size_t) {}

void ReturnFreedBuffersToSystem() {}

void ReleaseFreedMemory() {}

}  // namespace tarvelo
