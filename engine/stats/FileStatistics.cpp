#include "FileStatistics.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "EntryScope.h"
#include "SizeSum.h"
#include "platform/Cpu.h"

namespace tarvelo {

namespace {
constexpr size_t StopInterval = 65536;
constexpr size_t PrefetchAhead = 32;
// The walk waits on memory more than it computes: a large table goes in parts to a few threads.
constexpr size_t EntriesPerPart = 250000;
constexpr unsigned MaxParts = 4;

// Placeholders of folders whose records never came have no name, and a root without a record
// of its own no parent: neither is a file. (Their totals would tell too, but a refresh writes
// those while this may run.)
bool CountsAsFile(const TFileEntry* e) { return !e->IsFolder() && e->Parent && e->HasName(); }

// What one part of the table holds.
struct TPart {
  explicit TPart(const TStatisticsRequest& request) : Ages(request.NowUnixSeconds), Scope(request.Scope) {}
  TTypeTally Types;
  TAgeTally Ages;
  TEntryScope Scope;
  uint64_t Files = 0, Size = 0;
};

// Entries [begin, end) into part; false when stop ended the walk.
bool Walk(const TEntryList& entries, size_t begin, size_t end, const TStatisticsRequest& request, TPart& part,
          const TStatisticsStop& stop, std::atomic<bool>& stopped) {
  for (size_t i = begin; i < end; ++i) {
    // The entries and their names lie all over the table: asking for them ahead lets the memory
    // fetch several at once.
    if (i + PrefetchAhead < end) __builtin_prefetch(entries[i + PrefetchAhead]);
    if (i + PrefetchAhead / 2 < end) __builtin_prefetch(entries[i + PrefetchAhead / 2]->NameView().Latin());
    if ((i - begin + 1) % StopInterval == 0 && (stopped || (stop && stop()))) {
      stopped = true;
      return false;
    }
    const TFileEntry* e = entries[i];
    if (!CountsAsFile(e) || !part.Scope.Contains(e)) continue;
    ++part.Files;
    part.Size = AddSizes(part.Size, e->Size());
    if (request.Types) part.Types.Add(e);
    if (request.Ages) part.Ages.Add(e);
  }
  return true;
}

}  // namespace

TFileStatistics BuildFileStatistics(const TFileTable& table, const TStatisticsRequest& request,
                                    const TStatisticsStop& stop) {
  const TEntryList& entries = table.Entries;
  const size_t count = entries.size();
  const size_t parts =
      request.Threads ? request.Threads
                      : std::clamp<size_t>(
                            std::min<size_t>(count / EntriesPerPart, std::min(AvailableCpus(), MaxParts)), 1, MaxParts);
  std::vector<std::unique_ptr<TPart>> tallies;
  for (size_t p = 0; p < parts; ++p) tallies.push_back(std::make_unique<TPart>(request));
  std::atomic<bool> stopped{false};
  const auto run = [&](size_t p) {
    Walk(entries, count * p / parts, count * (p + 1) / parts, request, *tallies[p], stop, stopped);
  };
  {
    std::vector<std::thread> threads;
    for (size_t p = 1; p < parts; ++p) threads.emplace_back(run, p);
    run(0);
    for (std::thread& t : threads) t.join();
  }
  TFileStatistics result;
  if (stopped) {
    result.Stopped = true;
    return result;
  }
  TPart& all = *tallies[0];
  for (size_t p = 1; p < parts; ++p) {
    all.Types.Merge(tallies[p]->Types);
    all.Ages.Merge(tallies[p]->Ages);
    all.Files += tallies[p]->Files;
    all.Size = AddSizes(all.Size, tallies[p]->Size);
  }
  result.Files = all.Files;
  result.Size = all.Size;
  if (request.Types) result.Types = all.Types.Rows(request.Globs);
  if (request.Ages) {
    result.Years = all.Ages.Years();
    result.Months = all.Ages.Months();
  }
  return result;
}

}  // namespace tarvelo
