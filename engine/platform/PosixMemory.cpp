#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Memory.h"

namespace tarvelo {

void* AllocateLargeBlock() {
  // Map twice the size and trim it to an aligned block, so that it can be one huge page.
  const size_t span = 2 * LargeBlockBytes;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + LargeBlockBytes - 1) & ~uintptr_t(LargeBlockBytes - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = aligned + LargeBlockBytes;
  if (start + span > end) ::munmap(reinterpret_cast<void*>(end), start + span - end);
  void* block = reinterpret_cast<void*>(aligned);
  ::madvise(block, LargeBlockBytes, MADV_HUGEPAGE);
  return block;
}

void FreeLargeBlock(void* block) {
  if (block) ::munmap(block, LargeBlockBytes);
}

void ReleaseUnusedPages(void* block, size_t used, size_t end) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t from = (used + page - 1) / page * page;
  const size_t to = std::min(end, LargeBlockBytes) / page * page;
  if (!block || from >= to) return;
  // Small pages from here on, so that the kernel does not fill the huge page again later.
  ::madvise(block, LargeBlockBytes, MADV_NOHUGEPAGE);
  ::madvise(static_cast<char*>(block) + from, to - from, MADV_DONTNEED);
}

void ReturnFreedBuffersToSystem() {
#if defined(__GLIBC__)
  // glibc raises its mapping threshold to the size of each large buffer freed, up to 32 MiB;
  // from then on such buffers (folder listings, read buffers, sort arrays) come from the heaps
  // of the threads that made them and stay resident when freed, one heap per helper thread.
  // A fixed threshold keeps them mapped on their own and unmapped when freed.
  static std::once_flag once;
  std::call_once(once, [] { ::mallopt(M_MMAP_THRESHOLD, 128 * 1024); });
#endif
}

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace tarvelo
