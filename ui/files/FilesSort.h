#pragma once
// The orders of the file list by column. File Name: the full paths, case-insensitive by the
// user's locale; Percent of Drive: the size in the measure in use, and Size and Size on Disk
// the figure each shows, then the paths; Modified: the time, then the name by the case table;
// Attributes: the attribute bits, then the paths. Every order ends on the exact path (code unit
// by code unit), so it is total and every sort gives one result. Descending reverses the whole
// order.
#include "ScanEngine.h"

#include <Qt>
#include <functional>
#include <span>

namespace tarvelo {

// Thrown out of SortFileList when its stop check answers true; the list is then left as it was.
struct TSortStopped {};

// Sorts files of engine's table; stop, when given, is asked now and then from the sorting
// threads (any of them) and ends the sort by TSortStopped. keys, when given, holds the primary
// key of each file (by its place in files) instead of the column's figure, which then ties as
// the size does: by the paths.
void SortFileList(TEntryList& files, const TNTFS_FILES& engine, int column, Qt::SortOrder order,
                  const std::function<bool()>& stop = {}, std::span<const uint64_t> keys = {});

}  // namespace tarvelo
