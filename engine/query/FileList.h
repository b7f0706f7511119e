#pragma once
// The file list: the largest files of the table that pass the search, largest first, capped.
#include <cstdint>
#include <functional>

#include "FileSearch.h"
#include "FileTable.h"

namespace tarvelo {

// Asked after every 10,000 examined entries; true ends the walk early.
using TStopCheck = std::function<bool()>;

struct TFileListResult {
  TEntryList Files;
  bool Stopped = false;  // the stop check ended the walk: the files found so far, in table order
};

// The files that pass the search, in table order. matchName: test the name alone, else the
// full path. Reads only what a refresh of the totals never writes (names, parents, flags,
// sizes), so the views may repaint and refresh while it runs on another thread.
TFileListResult SelectMatchingFiles(const TFileTable& table, const TFileSearch& search, bool matchName,
                                    const TStopCheck& stop = {});

// The same, largest first (equal sizes in tree-name order), at most cap files (0: no cap). A
// stopped walk keeps up to cap of the files found so far, in no particular order.
TFileListResult SelectLargestFiles(const TFileTable& table, const TFileSearch& search, bool matchName, uint64_t cap,
                                   const TStopCheck& stop = {});

// A folder's full path with the separator that FullPath puts before the names of its files:
// PathPrefix(folder) + name is the FullPath of each file in it.
std::u16string PathPrefix(const TFileTable& table, const TFileEntry* folder);

}  // namespace tarvelo
