#include "LocalTime.h"

#include <ctime>

namespace tarvelo {

bool LocalYearMonth(int64_t unixSeconds, int& year, int& month) {
  // The C runtime converts from 1970 up to the year 3000; other instants are left to the caller.
  const __time64_t t = static_cast<__time64_t>(unixSeconds);
  tm local{};
  if (_localtime64_s(&local, &t) != 0) return false;
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  return true;
}

}  // namespace tarvelo
