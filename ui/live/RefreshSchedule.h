#pragma once
// When the totals are recomputed after deletions were marked: 250 ms after the last mark, so
// that a burst gives one refresh, but never later than a second after the first mark that
// still waits, so that a long run of deletions shows its progress; and never sooner than a
// second after the previous refresh, so that there is at most one a second.
#include <chrono>
#include <optional>

namespace tarvelo {

class TRefreshSchedule {
public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds Quiet{250};
  static constexpr std::chrono::milliseconds Longest{1000};

  // A mark at now: when the refresh is due.
  TClock::time_point Marked(TClock::time_point now);
  // When the refresh waiting is due; only while Pending().
  TClock::time_point Due() const { return DueAt; }
  // The refresh ran at now.
  void Ran(TClock::time_point now);
  // Nothing waits and no refresh ran: a new set of results.
  void Reset();
  bool Pending() const { return FirstPending.has_value(); }

private:
  std::optional<TClock::time_point> FirstPending;
  std::optional<TClock::time_point> LastRefresh;
  TClock::time_point DueAt;
};

}  // namespace tarvelo
