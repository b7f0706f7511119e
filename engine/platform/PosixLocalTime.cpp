/*
 * Turns Unix seconds into the local calendar year and month; on failure both outputs are left
 * untouched.
 */
#include "LocalTime.h"

#include <ctime>

namespace tarvelo {

bool LocalYearMonth(int64_t unixSeconds, int& year, int& month) {
  const time_t t = static_cast<time_t>(unixSeconds);
  if (static_cast<int64_t>(t) != unixSeconds) return false;
  tm local{};
  if (!localtime_r(&t, &local)) return false;
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  return true;
}

}  // namespace tarvelo
