#pragma once
// The other measure's sum of the files of each file group of the tree. A group record is a copy
// of its folder made outside the table, so the table's sums never reach it: this gives it the
// figure that the Size and Size on Disk columns read beside its total, counted as the table
// counts a folder's (deleted files and the other names of a file counted once add nothing).
#include "FileTable.h"
#include "FolderModel.h"

#include <unordered_set>

namespace tarvelo {

// Group records take their folder's figures of its files, as the tree's build made them.
void TakeFolderFiguresIntoGroups(const TFolderModel& nodes);

// Every group whose folder is not deleted; a deleted folder's group keeps what it held, as the
// folder keeps its figures. Nothing for a table with one measure.
void SumFileGroupOtherSizes(const TFolderModel& nodes, const TFileTable& table);
// Only the groups of these folders.
void SumFileGroupOtherSizes(const TFolderModel& nodes, const TFileTable& table,
                            const std::unordered_set<const TFileEntry*>& folders);

}  // namespace tarvelo
