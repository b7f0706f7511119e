#include <windows.h>

#include <new>

#include "Memory.h"

namespace tarvelo {

// Committed pages of VirtualAlloc are zero-filled. Large pages would need the "Lock pages in
// memory" right, which ordinary accounts lack, so these are normal pages.
void* AllocateLargeBlock() {
  void* block = ::VirtualAlloc(nullptr, LargeBlockBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!block) throw std::bad_alloc();
  return block;
}

void FreeLargeBlock(void* block) {
  if (block) ::VirtualFree(block, 0, MEM_RELEASE);
}

// The Windows heap returns large freed blocks by itself.
void ReleaseUnusedPages(void*, size_t) {}

void ReturnFreedBuffersToSystem() {}

void ReleaseFreedMemory() {}

}  // namespace tarvelo
