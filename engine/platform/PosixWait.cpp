/*
 * Maps waiting and waking on a counter to the standard atomic wait and notify calls.
 */
#include "Wait.h"

namespace tarvelo {

void WaitWhileEqual(std::atomic<uint64_t>& counter, uint64_t seen) { counter.wait(seen, std::memory_order_acquire); }
void WakeOne(std::atomic<uint64_t>& counter) { counter.notify_one(); }
void WakeAll(std::atomic<uint64_t>& counter) { counter.notify_all(); }

}  // namespace tarvelo
