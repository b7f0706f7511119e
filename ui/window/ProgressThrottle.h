#pragma once
// The rule of the scan's progress callback: a growing percentage is shown at once; any
// other value at most once a second. Each accepted update is also when the window's
// pending events are processed during a scan.
#include <chrono>

namespace tarvelo {

class TProgressThrottle {
public:
  using TClock = std::chrono::steady_clock;
  bool Accept(int value, int position, TClock::time_point now);

private:
  TClock::time_point LastUpdate{};
};

}  // namespace tarvelo
