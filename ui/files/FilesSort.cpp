#include "FilesSort.h"

#include "ColumnTable.h"
#include "FileList.h"
#include "SizeMeasures.h"
#include "Upcase.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <bit>
#include <exception>
#include <thread>
#include <unordered_map>

namespace tarvelo {

namespace {

constexpr size_t ParallelFrom = 50000;  // below this one thread is quicker
constexpr unsigned MaxThreads = 4;
constexpr unsigned StopCheckEvery = 4096;  // comparisons

// One file with its primary key and its folder's part of the path: the comparisons then touch
// the entry only for a tie or a path.
struct TKeyed {
  uint64_t Key;
  const std::u16string* Prefix;
  TFileEntry* Entry;
};

uint64_t OrderedBits(double value) {
  // Doubles as unsigned numbers in the same order (negative values flipped entirely).
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  return bits & (uint64_t(1) << 63) ? ~bits : bits | (uint64_t(1) << 63);
}

uint64_t KeyOf(const TFileEntry* e, int column, const TNTFS_FILES& engine) {
  switch (column) {
    case FileNameColumn: return 0;
    case FileModifiedColumn: return OrderedBits(e->Modified);
    case FileAttributesColumn: return e->Attributes;
    // Each size column by the figure it shows; the share by the measure in use.
    case SizeColumn:
    case FileDiskColumn: return SizeInMeasure(&engine, *e, column == FileDiskColumn).value_or(0);
    default: return e->Size();
  }
}

// The comparison of one sorting thread: its own collator and path buffers.
class TCompare {
public:
  TCompare(int column, Qt::SortOrder order, const std::function<bool()>& stop)
      : Column(column), Descending(order == Qt::DescendingOrder), Stop(stop) {
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
  }

  bool operator()(const TKeyed& a, const TKeyed& b) {
    if (Stop && ++Count % StopCheckEvery == 0 && Stop()) throw TSortStopped{};
    const int c = Compare(a, b);
    return Descending ? c > 0 : c < 0;
  }

private:
  int Compare(const TKeyed& a, const TKeyed& b) {
    if (a.Key != b.Key) return a.Key < b.Key ? -1 : 1;
    if (a.Entry == b.Entry) return 0;
    if (Column == FileModifiedColumn) {
      if (const int c = CompareNames(a.Entry->NameView(), b.Entry->NameView())) return c;
    }
    PathA.assign(*a.Prefix);
    a.Entry->NameView().AppendTo(PathA);
    PathB.assign(*b.Prefix);
    b.Entry->NameView().AppendTo(PathB);
    if (Column != FileModifiedColumn) {
      const int c = Collator.compare(QStringView(PathA.data(), PathA.size()), QStringView(PathB.data(), PathB.size()));
      if (c) return c;
    }
    if (const int c = PathA.compare(PathB)) return c;
    // Only a damaged table holds two entries of one path.
    if (a.Entry->RecordNumber() != b.Entry->RecordNumber())
      return a.Entry->RecordNumber() < b.Entry->RecordNumber() ? -1 : 1;
    return std::less<const TFileEntry*>()(a.Entry, b.Entry) ? -1 : 1;
  }

  const int Column;
  const bool Descending;
  const std::function<bool()>& Stop;
  QCollator Collator{QLocale()};
  std::u16string PathA, PathB;
  unsigned Count = 0;
};

// Runs each task on a thread of its own, the last on this one; rethrows the first error.
template <class F>
void RunTasks(size_t count, F&& task) {
  std::vector<std::exception_ptr> errors(count);
  std::vector<std::thread> threads;
  auto run = [&](size_t i) {
    try {
      task(i);
    } catch (...) {
      errors[i] = std::current_exception();
    }
  };
  for (size_t i = 0; i + 1 < count; ++i) threads.emplace_back(run, i);
  run(count - 1);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

// Sorts runs of the list on several threads, then merges pairs of runs, also in parallel,
// until one is left.
void ParallelSort(std::vector<TKeyed>& keyed, int column, Qt::SortOrder order, const std::function<bool()>& stop) {
  const unsigned threads =
      keyed.size() < ParallelFrom ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, MaxThreads);
  std::vector<size_t> bounds;
  for (unsigned i = 0; i <= threads; ++i) bounds.push_back(keyed.size() * i / threads);
  RunTasks(threads, [&](size_t i) {
    TCompare less(column, order, stop);
    std::sort(keyed.begin() + bounds[i], keyed.begin() + bounds[i + 1], std::ref(less));
  });
  std::vector<TKeyed> merged(keyed.size());
  while (bounds.size() > 2) {
    const size_t pairs = (bounds.size() - 1) / 2;
    RunTasks(pairs, [&](size_t p) {
      TCompare less(column, order, stop);
      const size_t from = bounds[2 * p], middle = bounds[2 * p + 1], to = bounds[2 * p + 2];
      std::merge(keyed.begin() + from, keyed.begin() + middle, keyed.begin() + middle, keyed.begin() + to,
                 merged.begin() + from, std::ref(less));
    });
    const size_t rest = pairs * 2;  // a run without a partner stays where it is
    std::copy(keyed.begin() + bounds[rest], keyed.end(), merged.begin() + bounds[rest]);
    keyed.swap(merged);
    std::vector<size_t> next;
    for (size_t i = 0; i < bounds.size(); i += 2) next.push_back(bounds[i]);
    if (next.back() != keyed.size()) next.push_back(keyed.size());
    bounds.swap(next);
  }
}

}  // namespace

void SortFileList(TEntryList& files, const TNTFS_FILES& engine, int column, Qt::SortOrder order,
                  const std::function<bool()>& stop, std::span<const uint64_t> keys) {
  const bool ownKeys = keys.size() == files.size() && !files.empty();
  // Each folder's part of the path once, however many of its files are listed.
  std::unordered_map<const TFileEntry*, std::u16string> prefixes;
  std::vector<TKeyed> keyed;
  keyed.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    TFileEntry* e = files[i];
    auto [at, added] = prefixes.try_emplace(e->Parent);
    if (added && e->Parent) at->second = PathPrefix(engine, e->Parent);
    keyed.push_back({ownKeys ? keys[i] : KeyOf(e, column, engine), &at->second, e});
  }
  ParallelSort(keyed, column, order, stop);
  for (size_t i = 0; i < keyed.size(); ++i) files[i] = keyed[i].Entry;
}

}  // namespace tarvelo
