#pragma once
// The statistics of a folder's files: by extension (TypeTable.h) and by age (AgeTable.h), built
// in one walk over the table with memory that grows with the number of distinct extensions,
// not of files. Reads only what a refresh of the totals never writes (names, parents, flags,
// sizes, times, deletion marks), so it may run on a thread of its own while the views repaint.
#include <cstdint>
#include <functional>
#include <vector>

#include "AgeTable.h"
#include "FileTable.h"
#include "TypeTable.h"

namespace tarvelo {

struct TStatisticsRequest {
  const TFileEntry* Scope = nullptr;  // the folder whose files count; null: every file of the table
  bool Types = true;
  bool Ages = true;
  int64_t NowUnixSeconds = 0;         // the last of the twelve months is the local month of this
  const TMimeGlobs* Globs = nullptr;  // the kinds of extensions the built-in list does not name; null: the system's
  // Threads that share the walk; 0: as many as the table's size and the processors call for.
  unsigned Threads = 0;
};

struct TFileStatistics {
  std::vector<TTypeRow> Types;  // largest first
  std::vector<TAgeRow> Years;   // oldest first, the unknown time last
  std::vector<TAgeRow> Months;  // the last twelve, oldest first
  uint64_t Files = 0;           // counted in the scope
  uint64_t Size = 0;
  bool Stopped = false;  // the stop check ended the walk: the tables are empty
};

// Asked after every 65,536 examined entries, from each of the threads that share a large
// table; true ends the walk.
using TStatisticsStop = std::function<bool()>;

// The files of the request's scope that are not marked deleted (nor below a folder that is).
// Folders, unnamed placeholders and a root without a folder record of its own are no files.
TFileStatistics BuildFileStatistics(const TFileTable& table, const TStatisticsRequest& request,
                                    const TStatisticsStop& stop = {});

}  // namespace tarvelo
