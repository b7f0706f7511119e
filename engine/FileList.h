#pragma once
// The file list: the largest files of the table that pass the search, largest first, capped.
#include <cstdint>

#include "FileSearch.h"
#include "FileTable.h"

namespace tarvelo {

// matchName: test the name alone, else the full path. cap 0: no cap. Equal sizes keep the
// tree-name order, so the result is what walking the whole table sorted by size gives.
TEntryList SelectLargestFiles(const TNTFS_FILES& engine, const TFileSearch& search, bool matchName,
                              uint64_t cap);

}  // namespace tarvelo
