#include "FileList.h"

#include <algorithm>

namespace tarvelo {

TEntryList SelectLargestFiles(const TNTFS_FILES& engine, const TFileSearch& search, bool matchName,
                              uint64_t cap) {
  TEntryList files;
  for (TFileEntry* e : engine.Entries) {
    if (e->IsFolder()) continue;
    if (!search.Empty()) {
      const bool match =
          matchName ? search.Matches(e->Name ? std::u16string_view(e->Name, e->NameLength)
                                             : std::u16string_view())
                    : search.Matches(engine.FullPath(e));
      if (!match) continue;
    }
    files.push_back(e);
  }
  auto larger = [](const TFileEntry* a, const TFileEntry* b) { return CompareBySize(a, b) < 0; };
  if (cap == 0 || cap >= files.size()) {
    std::sort(files.begin(), files.end(), larger);
  } else {
    std::partial_sort(files.begin(), files.begin() + cap, files.end(), larger);
    files.resize(cap);
  }
  return files;
}

}  // namespace tarvelo
