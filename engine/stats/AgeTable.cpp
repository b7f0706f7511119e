/*
 * Tallies files by the local year and month of their last change. Add turns a file's time into a
 * single month number through MonthOf, which caches the answer per UTC day, and counts the file
 * under its year and, if recent, its month. Tallies filled separately can be joined with Merge
 * before Years and Months turn the counters into rows. Times outside the supported range go to the
 * unknown row, so no file is dropped.
 */
#include "AgeTable.h"

#include <cmath>
#include <cstdio>

#include "DateTime.h"
#include "SizeSum.h"
#include "platform/LocalTime.h"

namespace tarvelo {

namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t Days1899To1970 = 25569;
constexpr double DateTime10000 = 2958466.0;  // 10000-01-01

// Rounds down where C++ division rounds toward zero: FloorDiv(-1, 12) is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Year and month in UTC of Unix seconds (H. Hinnant's civil-from-days): where the system has no
// local time for an instant.
void UtcYearMonth(int64_t seconds, int& year, int& month) {
  int64_t z = FloorDiv(seconds, SecondsPerDay) + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  // Years are counted from March here, so January and February need the year raised by one. Second
  // 0 gives yoe 369, era 4 and mp 10, hence month 1 and year 369 + 1600 + 1 = 1970.
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(int64_t(yoe) + era * 400 + (month <= 2));
}

int64_t LocalMonthIndex(int64_t seconds) {
  int year = 0, month = 0;
  if (!LocalYearMonth(seconds, year, month)) UtcYearMonth(seconds, year, month);
  // May 2024 becomes 2024 * 12 + 4 = 24292; consecutive months differ by one, also across a new
  // year.
  return int64_t(year) * 12 + month - 1;
}

void Count(uint64_t& files, uint64_t& size, const TFileEntry* file) {
  ++files;
  size = AddSizes(size, file->Size());
}

}  // namespace

std::string PeriodText(const TAgeRow& row) {
  if (row.Year == 0) return "unknown";
  char text[32];
  if (row.Month == 0) std::snprintf(text, sizeof text, "%d", row.Year);
  else std::snprintf(text, sizeof text, "%04d-%02d", row.Year, row.Month);
  return text;
}

TAgeTally::TAgeTally(int64_t nowUnixSeconds)
    : ByYear(LastYear - FirstYear + 1), FirstMonth(LocalMonthIndex(nowUnixSeconds) - 11), Days(DaySlots) {}

int64_t TAgeTally::MonthOf(double modified) {
  // The day in UTC: the whole part of the value, also before 1899-12-30, where the fraction
  // counts forward into the day.
  const int64_t day = int64_t(std::trunc(modified)) - Days1899To1970;
  // The unsigned cast keeps the index in range for days before 1970. Days 4096 apart share a slot
  // and replace each other.
  TDay& slot = Days[size_t(uint64_t(day) % DaySlots)];
  if (slot.Day != day) {
    const int64_t first = LocalMonthIndex(day * SecondsPerDay);
    const int64_t last = LocalMonthIndex(day * SecondsPerDay + SecondsPerDay - 1);
    // When the first and last second of the day fall in different months, -2 makes each file of
    // that day go through its own conversion.
    slot = {day, first == last ? first : -2};
  }
  return slot.Month != -2 ? slot.Month : LocalMonthIndex(DateTimeToUnixSeconds(modified));
}

void TAgeTally::Add(const TFileEntry* file) {
  const double modified = file->Modified;
  // Sources without times give 1601-01-01, or leave a new entry's 0.
  if (!(modified > DateTime1601 && modified < DateTime10000) || modified == 0)
    return Count(Unknown.Files, Unknown.Size, file);
  const int64_t month = MonthOf(modified);
  const int64_t year = FloorDiv(month, 12);
  // Local time can move an instant just after the start of 1601 in UTC back into 1600, which would
  // index before the start of ByYear.
  if (year < FirstYear || year > LastYear) return Count(Unknown.Files, Unknown.Size, file);
  TTally& y = ByYear[size_t(year - FirstYear)];
  Count(y.Files, y.Size, file);
  // Files dated after the current month count in their year but in none of the twelve months.
  if (month >= FirstMonth && month < FirstMonth + 12) {
    TTally& m = LastMonths[size_t(month - FirstMonth)];
    Count(m.Files, m.Size, file);
  }
}

void TAgeTally::Merge(const TAgeTally& other) {
  const auto add = [](TTally& to, const TTally& from) {
    to.Files += from.Files;
    to.Size = AddSizes(to.Size, from.Size);
  };
  for (size_t i = 0; i < ByYear.size(); ++i) add(ByYear[i], other.ByYear[i]);
  add(Unknown, other.Unknown);
  // Slots are paired by index alone, so both tallies must have the same FirstMonth.
  for (size_t i = 0; i < LastMonths.size(); ++i) add(LastMonths[i], other.LastMonths[i]);
}

std::vector<TAgeRow> TAgeTally::Years() const {
  std::vector<TAgeRow> rows;
  for (size_t i = 0; i < ByYear.size(); ++i)
    if (ByYear[i].Files) rows.push_back({int(FirstYear + i), 0, ByYear[i].Files, ByYear[i].Size});
  if (Unknown.Files) rows.push_back({0, 0, Unknown.Files, Unknown.Size});
  return rows;
}

std::vector<TAgeRow> TAgeTally::Months() const {
  std::vector<TAgeRow> rows;
  for (size_t i = 0; i < LastMonths.size(); ++i) {
    const int64_t month = FirstMonth + int64_t(i);
    rows.push_back(
        {int(FloorDiv(month, 12)), int(month - FloorDiv(month, 12) * 12) + 1, LastMonths[i].Files, LastMonths[i].Size});
  }
  return rows;
}

}  // namespace tarvelo
