/*
 * Converts file times and Unix seconds to date-time values, and date-times back to Unix seconds or
 * to ISO text. Both directions pass through whole milliseconds since 1601-01-01, so the range
 * checks on incoming times are made on integers, before a double is involved.
 */
#include "DateTime.h"

#include <cmath>
#include <cstdio>

namespace tarvelo {

namespace {
constexpr int64_t MsPerDay = 86400000;
constexpr int64_t Days1601To1899 = 109205;
constexpr int64_t Days1601To10000 = 3067671;
constexpr int64_t Days1601To1970 = 134774;

// Proleptic Gregorian civil date from days since 1970-01-01 (H. Hinnant's algorithm).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Counts from 0000-03-01, so that a leap day ends its year. Day 0 becomes 719468: era 4, year of
  // era 369, day 306 of the year, hence 1 January, and the last step turns 1969 into 1970.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

// Milliseconds since 1601-01-01 to a date-time value and back.
double Ms1601ToDateTime(int64_t ms) {
  const int64_t rel = ms - Days1601To1899 * MsPerDay;  // ms since 1899-12-30
  // Rounded down, so that the time of day is not negative: 6 hours before 1899-12-30 is day -1
  // with time 0.75, stored as -1.75.
  const int64_t day = rel >= 0 ? rel / MsPerDay : -((-rel + MsPerDay - 1) / MsPerDay);
  const double time = static_cast<double>(rel - day * MsPerDay) / MsPerDay;
  return day >= 0 ? day + time : day - time;
}

int64_t DateTimeToMs1601(double dateTime) {
  const double day = std::trunc(dateTime);
  // The fraction counts forward under either sign: -1.75 is day -1 plus 18 hours.
  const double time = std::fabs(dateTime - day);
  const int64_t ms = static_cast<int64_t>(day) * MsPerDay + std::llround(time * MsPerDay);
  return ms + Days1601To1899 * MsPerDay;
}

}  // namespace

double FileTimeToDateTime(uint64_t fileTime) {
  if (fileTime >= (1ull << 63)) return DateTime1601;
  const int64_t ms = static_cast<int64_t>(fileTime / 10000);
  if (ms >= Days1601To10000 * MsPerDay) return DateTime1601;
  return Ms1601ToDateTime(ms);
}

double UnixSecondsToDateTime(int64_t seconds) {
  constexpr int64_t First = -Days1601To1970 * 86400, Last = (Days1601To10000 - Days1601To1970) * 86400;
  // Checked before the multiplication by 1000, which could overflow for an arbitrary count.
  if (seconds < First || seconds >= Last) return DateTime1601;
  return Ms1601ToDateTime((seconds - First) * 1000);
}

int64_t DateTimeToUnixSeconds(double dateTime) {
  const int64_t ms = DateTimeToMs1601(dateTime) - Days1601To1970 * MsPerDay;
  // Division truncates toward zero, so negatives are rounded down by hand: -1 ms gives -1, not 0.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::string FormatIsoUtc(double dateTime) {
  const int64_t ms = DateTimeToMs1601(dateTime);
  // The second remainder keeps this from being negative for times before 1601.
  const int64_t msOfDay = ((ms % MsPerDay) + MsPerDay) % MsPerDay;
  const int64_t days1601 = (ms - msOfDay) / MsPerDay;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days1601 - Days1601To1970, y, m, d);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(y), m, d,
                static_cast<long long>(msOfDay / 3600000), static_cast<long long>(msOfDay / 60000 % 60),
                static_cast<long long>(msOfDay / 1000 % 60), static_cast<long long>(msOfDay % 1000));
  return text;
}

}  // namespace tarvelo
