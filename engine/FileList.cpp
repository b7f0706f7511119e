/*
 * Picks the files of a scanned table that pass a search and puts the largest first.
 * SelectLargestFiles runs the selection, which keeps table order, and then SortBySize, which
 * orders and caps it. The results are pointers into the engine's entries, so they are good only
 * while that table stands.
 */
#include "FileList.h"

#include <algorithm>
#include <unordered_map>

namespace tarvelo {

namespace {
constexpr uint64_t StopCheckInterval = 10000;

// An entry without a name gives an empty view, never one over a null pointer.
std::u16string_view NameOf(const TFileEntry* e) {
  return e->Name ? std::u16string_view(e->Name, e->NameLength) : std::u16string_view();
}

// Each folder's part of the path is built once, however many files it holds.
class TFolderSubjects {
 public:
  TFolderSubjects(const TNTFS_FILES& engine, const TFileSearch& search)
      : Engine(engine), Search(search) {}

  // Files of one folder often follow each other, so the last folder is answered without a map
  // lookup. Keeping a pointer to the mapped value is sound because unordered_map does not move its
  // elements when it grows.
  const TFileSearch::TFolder& Of(const TFileEntry* folder) {
    if (folder != LastFolder) {
      auto [at, added] = Folders.try_emplace(folder);
      if (added) at->second = Search.PrepareFolder(PathPrefix(Engine, folder));
      LastFolder = folder;
      Last = &at->second;
    }
    return *Last;
  }

 private:
  const TNTFS_FILES& Engine;
  const TFileSearch& Search;
  std::unordered_map<const TFileEntry*, TFileSearch::TFolder> Folders;
  const TFileEntry* LastFolder = nullptr;
  const TFileSearch::TFolder* Last = nullptr;
};
}  // namespace

std::u16string PathPrefix(const TNTFS_FILES& engine, const TFileEntry* folder) {
  std::u16string path = engine.FullPath(folder);
  // A root that already ends in the separator (a drive root reads C:\) is not given another.
  if (folder->Parent || path.empty() || path.back() != engine.PathSeparator)
    path += engine.PathSeparator;
  return path;
}

TFileListResult SelectMatchingFiles(const TNTFS_FILES& engine, const TFileSearch& search,
                                    bool matchName, const TStopCheck& stop) {
  TFileListResult result;
  TFolderSubjects folders(engine, search);
  uint64_t examined = 0;
  for (TFileEntry* e : engine.Entries) {
    if (!e->IsFolder()) {
      bool match = true;
      if (search.Empty()) {
      } else if (matchName) {
        match = search.Matches(NameOf(e));
      } else if (e->Parent) {
        // The folder's prepared prefix and the name stand in for the full path, which is then not
        // built for each file. An entry without a parent has no prefix and takes the full path
        // below.
        match = search.Matches(folders.Of(e->Parent), NameOf(e));
      } else {
        match = search.Matches(engine.FullPath(e));
      }
      if (match) result.Files.push_back(e);
    }
    // Folders and rejected files count too, so stop is asked at entries 10000, 20000 and so on,
    // even when nothing matches.
    if (++examined % StopCheckInterval == 0 && stop && stop()) {
      result.Stopped = true;
      break;
    }
  }
  return result;
}

void SortBySize(TEntryList& files, uint64_t cap) {
  // The sizes beside the pointers: the sort then touches the entries only on equal sizes.
  struct TSized {
    uint64_t Size;
    TFileEntry* Entry;
  };
  std::vector<TSized> sized;
  sized.reserve(files.size());
  for (TFileEntry* e : files) sized.push_back({e->Size(), e});
  auto larger = [](const TSized& a, const TSized& b) {
    if (a.Size != b.Size) return a.Size > b.Size;
    // The name order settles ties, so the files kept at the cap do not depend on how the partition
    // shuffles equal sizes.
    return CompareTreeNames(a.Entry, b.Entry) < 0;
  };
  const size_t keep = cap == 0 || cap >= sized.size() ? sized.size() : size_t(cap);
  // With a cap of 100 and a million files, this moves the 100 largest to the front in linear time,
  // and only those are sorted.
  if (keep < sized.size()) std::nth_element(sized.begin(), sized.begin() + keep, sized.end(), larger);
  std::sort(sized.begin(), sized.begin() + keep, larger);
  files.resize(keep);
  for (size_t i = 0; i < keep; ++i) files[i] = sized[i].Entry;
}

TFileListResult SelectLargestFiles(const TNTFS_FILES& engine, const TFileSearch& search,
                                   bool matchName, uint64_t cap, const TStopCheck& stop) {
  TFileListResult result = SelectMatchingFiles(engine, search, matchName, stop);
  // A stopped selection is left unsorted: the cap then keeps the first matches in table order, not
  // the largest.
  if (!result.Stopped)
    SortBySize(result.Files, cap);
  else if (cap != 0 && cap < result.Files.size())
    result.Files.resize(cap);
  return result;
}

}  // namespace tarvelo
