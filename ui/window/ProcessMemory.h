#pragma once
// How the process hands freed memory back to the system.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvelo {

// Buffers of a megabyte and more (a sort's keys for a million files, a list's rows) are
// mapped on their own and unmapped when freed. Otherwise glibc raises its mapping threshold to
// the largest buffer freed so far and keeps the next ones of that size in its heaps, so that
// the window would hold tens of megabytes more after each build of a long file list.
inline void ReturnLargeBuffersWhenFreed() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace tarvelo
