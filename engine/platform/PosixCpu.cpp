/*
 * Counts the CPUs the calling thread may run on, else the hardware's.
 */
#include <sched.h>

#include <thread>

#include "Cpu.h"

namespace tarvelo {

unsigned AvailableCpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

}  // namespace tarvelo
