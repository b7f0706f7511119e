#pragma once
// The files one row of the statistics stands for: an extension, a kind, a year or a month of the
// last change, below the statistics' scope. Asked per file by what shows those files elsewhere
// (the treemap frames their tiles), on whatever thread that runs; one match per thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "AgeTable.h"
#include "EntryScope.h"
#include "FileCategory.h"
#include "FileExtension.h"

namespace tarvelo {

struct TStatisticsFilter {
  enum class TBy : uint8_t { Extension, Kind, Year, Month };
  TBy By = TBy::Extension;
  const TFileEntry* Scope = nullptr;  // as the statistics' request: null for the whole table
  std::u16string Extension;           // as the statistics show it; empty: names without one
  TFileCategory Kind = TFileCategory::Other;
  int Year = 0;   // 0: the time is unknown
  int Month = 0;  // 1 to 12, for By Month
};

class TStatisticsMatch {
public:
  // kindOf gives a file name's kind as the statistics count it; only By Kind asks it.
  using TKindOf = std::function<TFileCategory(TNameView name)>;
  explicit TStatisticsMatch(const TStatisticsFilter& filter, TKindOf kindOf = {});

  // Whether file is one of the row's: a file in the scope, not marked deleted, of the row's
  // extension, kind or period.
  bool Matches(const TFileEntry* file);

private:
  TStatisticsFilter Filter;
  TKindOf KindOf;
  char16_t Key[MaxExtensionLength];
  size_t KeyLength = 0;
  TEntryScope InScope;
  std::unique_ptr<TAgeTally> Ages;  // its months' cache, for By Year and By Month
};

}  // namespace tarvelo
