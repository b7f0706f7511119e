#pragma once
// Putting a whole table into tree order in O(n log n): children grouped per folder, siblings
// sorted, then a depth-first walk. The result equals a sort with CompareInTree by the sibling
// order, whose ancestor walks are far too slow for millions of entries.
#include "FileTable.h"
#include "TreeCompare.h"

namespace tarvelo {

void SortTreeOrder(TEntryList& entries);
void SortTreeNames(TEntryList& entries);

}  // namespace tarvelo
