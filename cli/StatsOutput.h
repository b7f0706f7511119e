#pragma once
// What tarvelo-cli prints for the statistics: files and size by extension and by age.
#include <cstdio>

#include "FileStatistics.h"
#include "Options.h"

namespace tarvelo::cli {

// extension category files size largest_path, largest first, at most options.Top rows (0: all).
// The text form shows "(none)" for names without an extension, the tab-separated one nothing.
void WriteTypes(std::FILE* out, const TFileTable& table, const TFileStatistics& statistics, const TOptions& options);
// period files size: the years (the unknown time last), then the last twelve months.
void WriteAges(std::FILE* out, const TFileStatistics& statistics, const TOptions& options);

}  // namespace tarvelo::cli
