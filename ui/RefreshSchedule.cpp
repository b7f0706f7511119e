/*
 * Computes how long to wait before the next refresh, from the times of changes and refreshes.
 */
#include "RefreshSchedule.h"

#include <algorithm>

namespace tarvelo {

std::chrono::milliseconds TRefreshSchedule::Marked(TClock::time_point now) {
  if (!FirstPending) FirstPending = now;
  // Each mark postpones the refresh to now + Quiet, but not beyond Longest after the first pending
  // one.
  TClock::time_point due = std::min(now + Quiet, *FirstPending + Longest);
  // Keeps refreshes at least Longest apart.
  if (LastRefresh) due = std::max(due, *LastRefresh + Longest);
  return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(due - now));
}

void TRefreshSchedule::Ran(TClock::time_point now) {
  FirstPending.reset();
  LastRefresh = now;
}

void TRefreshSchedule::Reset() {
  FirstPending.reset();
  LastRefresh.reset();
}

}  // namespace tarvelo
