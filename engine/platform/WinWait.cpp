/*
 * Blocks and wakes threads on a 64-bit counter by its address. WaitOnAddress may return early, so
 * callers must check the counter again.
 */
#include <windows.h>

#include "Wait.h"

namespace tarvelo {

static_assert(sizeof(std::atomic<uint64_t>) == sizeof(uint64_t));

void WaitWhileEqual(std::atomic<uint64_t>& counter, uint64_t seen) {
  ::WaitOnAddress(&counter, &seen, sizeof seen, INFINITE);
}
void WakeOne(std::atomic<uint64_t>& counter) { ::WakeByAddressSingle(&counter); }
void WakeAll(std::atomic<uint64_t>& counter) { ::WakeByAddressAll(&counter); }

}  // namespace tarvelo
