/*
 * Growth is tested before time; accepted growth also restarts the wait of one second.
 */
#include "ProgressThrottle.h"

namespace tarvelo {

bool TProgressThrottle::Accept(int value, int position, TClock::time_point now) {
  if (value <= position && now - LastUpdate <= std::chrono::seconds(1)) return false;
  LastUpdate = now;
  return true;
}

}  // namespace tarvelo
