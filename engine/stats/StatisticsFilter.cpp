/*
 * Decides, one file at a time, whether it belongs to a given row of the statistics. The
 * constructor folds the wanted extension once and, for a year or month, makes a TAgeTally to give
 * files their month; Matches rules out folders and files out of scope, then applies the filter's
 * one criterion.
 */
#include "StatisticsFilter.h"

#include <algorithm>

namespace tarvelo {

TStatisticsMatch::TStatisticsMatch(const TStatisticsFilter& filter, TKindOf kindOf)
    : Filter(filter), KindOf(std::move(kindOf)), InScope(filter.Scope) {
  KeyLength = FoldExtension(Filter.Extension, Key);
  if (Filter.By == TStatisticsFilter::TBy::Year || Filter.By == TStatisticsFilter::TBy::Month)
    Ages = std::make_unique<TAgeTally>(0);
}

bool TStatisticsMatch::Matches(const TFileEntry* file) {
  if (!file || file->IsFolder() || !InScope.Contains(file)) return false;
  switch (Filter.By) {
    case TStatisticsFilter::TBy::Extension: {
      char16_t wide[MaxExtensionLength], key[MaxExtensionLength];
      const size_t length = FoldExtension(ExtensionOf(file->NameView(), wide), key);
      return length == KeyLength && std::equal(key, key + length, Key);
    }
    case TStatisticsFilter::TBy::Kind: return KindOf && KindOf(file->NameView()) == Filter.Kind;
    case TStatisticsFilter::TBy::Year: {
      // Months are numbered through the years with January first: May 2024 is 2024 * 12 + 5 - 1 =
      // 24292, and 24292 / 12 gives 2024 back.
      const int64_t month = Ages->MonthIndexOf(file);
      if (month == TAgeTally::UnknownMonth) return Filter.Year == 0;
      return month / 12 == Filter.Year;
    }
    case TStatisticsFilter::TBy::Month:
      return Ages->MonthIndexOf(file) == int64_t(Filter.Year) * 12 + Filter.Month - 1 && Filter.Year != 0;
  }
  return false;
}

}  // namespace tarvelo
