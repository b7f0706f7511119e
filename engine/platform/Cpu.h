#pragma once
// How many processors this process may run on (its affinity, not the machine's count).

namespace tarvelo {

unsigned AvailableCpus();

}  // namespace tarvelo
