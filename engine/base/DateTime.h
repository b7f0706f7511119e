#pragma once
// Date-time values of the file table: days since 1899-12-30 00:00 as a double, the time of day
// as the fraction (for days before 1899-12-30 the fraction still counts forward into the day).
#include <cstdint>
#include <string>

namespace tarvelo {

constexpr double DateTime1601 = -109205.0;  // 1601-01-01 00:00, the value of unknown times

// FILETIME (100 ns units since 1601-01-01 UTC) to a date-time, cut to the millisecond.
// Values of 2^63 and above, or dates after the year 9999, give 1601-01-01.
double FileTimeToDateTime(uint64_t fileTime);

// Unix seconds (since 1970-01-01 UTC) to a date-time; times before 1601 or after the year 9999
// give 1601-01-01, as unknown times do.
double UnixSecondsToDateTime(int64_t seconds);
// A date-time to whole Unix seconds, rounded down.
int64_t DateTimeToUnixSeconds(double dateTime);

// "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string FormatIsoUtc(double dateTime);

}  // namespace tarvelo
