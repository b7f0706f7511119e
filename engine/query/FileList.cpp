#include "FileList.h"

#include <algorithm>
#include <unordered_map>

#include "TreeCompare.h"

namespace tarvelo {

namespace {
constexpr uint64_t StopCheckInterval = 10000;
constexpr size_t PrefetchAhead = 16;

// Each folder's part of the path is built once, however many files it holds.
class TFolderSubjects {
public:
  TFolderSubjects(const TFileTable& table, const TFileSearch& search) : Table(table), Search(search) {}

  const TFileSearch::TFolder& Of(const TFileEntry* folder) {
    if (folder != LastFolder) {
      auto [at, added] = Folders.try_emplace(folder);
      if (added) at->second = Search.PrepareFolder(PathPrefix(Table, folder));
      LastFolder = folder;
      Last = &at->second;
    }
    return *Last;
  }

private:
  const TFileTable& Table;
  const TFileSearch& Search;
  std::unordered_map<const TFileEntry*, TFileSearch::TFolder> Folders;
  const TFileEntry* LastFolder = nullptr;
  const TFileSearch::TFolder* Last = nullptr;
};

// Calls found(entry) for each file that passes, in table order; true when stop ended the walk.
template <class F>
bool WalkMatches(const TFileTable& table, const TFileSearch& search, bool matchName, const TStopCheck& stop,
                 F&& found) {
  TFolderSubjects folders(table, search);
  const TEntryList& entries = table.Entries;
  const size_t count = entries.size();
  std::u16string name;  // a one-byte name widened for the search
  for (size_t i = 0; i < count; ++i) {
    // The entries and their names lie all over the table: asking for them ahead lets the
    // memory fetch several at once while the search looks at this one.
    if (i + PrefetchAhead < count) __builtin_prefetch(entries[i + PrefetchAhead]);
    if (i + PrefetchAhead / 2 < count) __builtin_prefetch(entries[i + PrefetchAhead / 2]->NameView().Latin());
    TFileEntry* e = entries[i];
    if (!e->IsFolder()) {
      bool match = true;
      if (search.Empty()) {
      } else if (matchName) {
        match = search.Matches(e->NameView().In(name));
      } else if (e->Parent) {
        match = search.Matches(folders.Of(e->Parent), e->NameView().In(name));
      } else {
        match = search.Matches(table.FullPath(e));
      }
      if (match) found(e);
    }
    if ((i + 1) % StopCheckInterval == 0 && stop && stop()) return true;
  }
  return false;
}

// The sizes beside the pointers: comparisons touch the entries only on equal sizes.
struct TSized {
  uint64_t Size;
  TFileEntry* Entry;
};

bool Larger(const TSized& a, const TSized& b) {
  if (a.Size != b.Size) return a.Size > b.Size;
  return CompareTreeNames(a.Entry, b.Entry) < 0;
}

// Keeps the first `keep` of sized in the size order, the rest in no order behind them.
void PartialOrder(std::vector<TSized>& sized, size_t keep) {
  if (keep < sized.size()) std::nth_element(sized.begin(), sized.begin() + keep, sized.end(), Larger);
}
}  // namespace

std::u16string PathPrefix(const TFileTable& table, const TFileEntry* folder) {
  std::u16string path = table.FullPath(folder);
  // A root that already ends in the separator (a drive root reads C:\) is not given another.
  if (folder->Parent || path.empty() || path.back() != table.PathSeparator) path += table.PathSeparator;
  return path;
}

TFileListResult SelectMatchingFiles(const TFileTable& table, const TFileSearch& search, bool matchName,
                                    const TStopCheck& stop) {
  TFileListResult result;
  if (search.Empty()) result.Files.reserve(table.Entries.size());
  result.Stopped = WalkMatches(table, search, matchName, stop, [&](TFileEntry* e) { result.Files.push_back(e); });
  return result;
}

TFileListResult SelectLargestFiles(const TFileTable& table, const TFileSearch& search, bool matchName, uint64_t cap,
                                   const TStopCheck& stop) {
  // With a cap, a file smaller than the cap-th largest found so far can never be listed: the
  // candidates are cut back to the cap whenever they reach twice as many.
  const size_t limit = cap == 0 ? SIZE_MAX : size_t(std::min<uint64_t>(cap, SIZE_MAX / 4));
  const size_t cutAt = cap == 0 ? SIZE_MAX : 2 * limit + 1024;
  std::vector<TSized> kept;
  uint64_t floor = 0;
  TFileListResult result;
  result.Stopped = WalkMatches(table, search, matchName, stop, [&](TFileEntry* e) {
    const uint64_t size = e->Size();
    if (size < floor) return;
    kept.push_back({size, e});
    if (kept.size() >= cutAt) {
      PartialOrder(kept, limit - 1);  // the cap-th largest at limit - 1, the larger before it
      floor = kept[limit - 1].Size;
      kept.resize(limit);
    }
  });
  const size_t keep = std::min(kept.size(), limit);
  if (!result.Stopped) {
    PartialOrder(kept, keep);
    std::sort(kept.begin(), kept.begin() + keep, Larger);
  }
  result.Files.reserve(keep);
  for (size_t i = 0; i < keep; ++i) result.Files.push_back(kept[i].Entry);
  return result;
}

}  // namespace tarvelo
