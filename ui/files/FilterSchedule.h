#pragma once
// When the file list is built again after the search panel's settings changed: half a second
// after the last change, so that typing a word builds once, for the word. The times come from
// the caller's clock.
#include <chrono>

namespace tarvelo {

class TFilterSchedule {
public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds Quiet{500};

  // A change at now: when the build is due.
  TClock::time_point Changed(TClock::time_point now) { return DueAt = now + Quiet; }
  TClock::time_point Due() const { return DueAt; }
  // How long after now the build is due (0: now or past), in whole milliseconds rounded up.
  int MillisecondsLeft(TClock::time_point now) const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(DueAt - now).count();
    return left > 0 ? int(left) : 0;
  }

private:
  TClock::time_point DueAt{};
};

}  // namespace tarvelo
