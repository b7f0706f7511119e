/*
 * Counts the set bits of the process's affinity mask; without a usable mask, the hardware's count,
 * at least 1.
 */
#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "Cpu.h"

namespace tarvelo {

unsigned AvailableCpus() {
  DWORD_PTR process = 0, system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process)
    return static_cast<unsigned>(std::popcount(static_cast<uint64_t>(process)));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace tarvelo
