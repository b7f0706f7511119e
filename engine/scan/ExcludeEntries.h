#pragma once
// Exclusions applied to a table that a source filled whole (an MFT scan, an ncdu import): an
// item that a pattern names stays, marked FlagExcluded, a file without its size; everything
// below an excluded folder is taken out of the table. The root is never excluded.
#include "Exclusions.h"
#include "FileTable.h"

namespace tarvelo {

void ExcludeEntries(TFileTable& table, const TExclusions& exclusions);

}  // namespace tarvelo
