#pragma once
// Files and size by the local calendar year and month of their last change: a tally per year
// that occurs and one for each of the last twelve months, however many files there are.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FileEntry.h"

namespace tarvelo {

struct TAgeRow {
  int Year = 0;   // 0: the time is unknown
  int Month = 0;  // 1 to 12 in the rows of months; 0 in the rows of years
  uint64_t Files = 0;
  uint64_t Size = 0;
};

// "2024", "2024-05", or "unknown".
std::string PeriodText(const TAgeRow& row);

class TAgeTally {
public:
  // The months are the twelve up to and including the local month of now.
  explicit TAgeTally(int64_t nowUnixSeconds);

  void Add(const TFileEntry* file);
  // Takes in another tally's files (made with the same now).
  void Merge(const TAgeTally& other);
  // Years that hold files, oldest first, the unknown time last; the twelve months, oldest first
  // (also those without files).
  std::vector<TAgeRow> Years() const;
  std::vector<TAgeRow> Months() const;

private:
  // The local month of a known time of the table as year * 12 + month - 1.
  int64_t MonthOf(double modified);

  static constexpr int FirstYear = 1601, LastYear = 10000;
  struct TTally {
    uint64_t Files = 0, Size = 0;
  };
  // Most days of UTC lie in one local month: the month of each day met is kept in a fixed
  // cache, so that the system's conversion runs about once per day, not per file.
  struct TDay {
    int64_t Day = INT64_MIN;
    int64_t Month = -1;  // -2: the day spans two local months
  };
  static constexpr size_t DaySlots = 4096;

  std::vector<TTally> ByYear;  // FirstYear to LastYear
  TTally Unknown;
  std::array<TTally, 12> LastMonths{};
  int64_t FirstMonth;  // of LastMonths, as year * 12 + month - 1
  std::vector<TDay> Days;
};

}  // namespace tarvelo
