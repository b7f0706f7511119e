#pragma once
// The local calendar month of an instant, with the time-zone rules that apply on that date, as
// the window shows times.
#include <cstdint>

namespace tarvelo {

// Year and month (1 to 12) in the local time zone of Unix seconds; false when the system
// cannot convert that instant.
bool LocalYearMonth(int64_t unixSeconds, int& year, int& month);

}  // namespace tarvelo
