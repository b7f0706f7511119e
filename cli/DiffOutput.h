#pragma once
// What tarvelo-cli diff prints: the tree of changes of two scans, a line per item,
// `change old_size new_size state path`, in text or tab-separated form.
#include <cstdio>

#include "ChangeTree.h"
#include "Options.h"

namespace tarvelo::cli {

// Paths are those of the new table; a gone item's is its folder's new path and its old name.
// Text lines show names indented under their folder (the root by its path) and, for a moved
// folder, where it was.
void WriteDiff(std::FILE* out, const TTableComparison& comparison, const TFileTable& oldTable,
               const TFileTable& newTable, const std::vector<TChangeLine>& lines, const TOptions& options);

}  // namespace tarvelo::cli
