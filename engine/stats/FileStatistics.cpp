#include "FileStatistics.h"

#include <memory>

#include "EntryScope.h"
#include "SizeSum.h"

namespace tarvelo {

namespace {
constexpr size_t StopInterval = 65536;
constexpr size_t PrefetchAhead = 16;

// Placeholders of folders whose records never came have no name, and a root without a record
// of its own no parent: neither is a file. (Their totals would tell too, but a refresh writes
// those while this may run.)
bool CountsAsFile(const TFileEntry* e) { return !e->IsFolder() && e->Parent && e->HasName(); }
}  // namespace

TFileStatistics BuildFileStatistics(const TFileTable& table, const TStatisticsRequest& request,
                                    const TStatisticsStop& stop) {
  TFileStatistics result;
  TTypeTally types;
  TAgeTally ages(request.NowUnixSeconds);
  // The cache is some 64 KB: on the heap, not on a thread's stack.
  const auto scope = std::make_unique<TEntryScope>(request.Scope);
  const TEntryList& entries = table.Entries;
  const size_t count = entries.size();
  for (size_t i = 0; i < count; ++i) {
    // The entries and their names lie all over the table: asking for them ahead lets the memory
    // fetch several at once.
    if (i + PrefetchAhead < count) __builtin_prefetch(entries[i + PrefetchAhead]);
    if (i + PrefetchAhead / 2 < count) __builtin_prefetch(entries[i + PrefetchAhead / 2]->Name);
    if ((i + 1) % StopInterval == 0 && stop && stop()) {
      result.Stopped = true;
      return result;
    }
    const TFileEntry* e = entries[i];
    if (!CountsAsFile(e) || !scope->Contains(e)) continue;
    ++result.Files;
    result.Size = AddSizes(result.Size, e->Size());
    if (request.Types) types.Add(e);
    if (request.Ages) ages.Add(e);
  }
  if (request.Types) result.Types = types.Rows(request.Globs);
  if (request.Ages) {
    result.Years = ages.Years();
    result.Months = ages.Months();
  }
  return result;
}

}  // namespace tarvelo
