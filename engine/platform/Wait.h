#pragma once
// Sleeping until a counter moves on, for hand-overs between threads that spin first. Where the
// standard library's atomic wait rests on a sound system call (Linux futexes) it is that; on
// Windows it is the system's address wait (libstdc++'s fallback there can miss a wake-up).
#include <atomic>
#include <cstdint>

namespace tarvelo {

// Returns once counter may differ from seen; the caller checks again (wake-ups may be early).
void WaitWhileEqual(std::atomic<uint64_t>& counter, uint64_t seen);
void WakeOne(std::atomic<uint64_t>& counter);
void WakeAll(std::atomic<uint64_t>& counter);

}  // namespace tarvelo
