/*
 * Works out when the next refresh is due from the first waiting mark and the last refresh.
 */
#include "RefreshSchedule.h"

#include <algorithm>

namespace tarvelo {

TRefreshSchedule::TClock::time_point TRefreshSchedule::Marked(TClock::time_point now) {
  if (!FirstPending) FirstPending = now;
  // With no earlier refresh, marks at 0 and 200 ms give 450, and one more at 900 gives 1000, not
  // 1150.
  DueAt = std::min(now + Quiet, *FirstPending + Longest);
  if (LastRefresh) DueAt = std::max(DueAt, *LastRefresh + Longest);
  return DueAt;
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
