#pragma once
// The deletion marks across a rebuild of the tree from the same table (the measure of sizes or
// the counting of hard links switched). The live updates' rule: a deleted subtree keeps its
// rows and the figures it had when it was marked, and only the folders that remain lose them.
// A build from totals without the deleted files would group a folder's files differently (a
// folder left with fewer than four shows them loose), the build clears every mark, and new
// sums leave a deleted folder nothing. So the marks are taken off before the change, the
// tree is built as after the scan, and then the marks, the sums without them and the deleted
// folders' figures (in the measure now in use: the table holds both) come back.
#include "FileTable.h"
#include "FolderModel.h"

#include <vector>

namespace tarvelo {

class TKeptDeletions {
public:
  // Of the tree shown; takes the marks off.
  TKeptDeletions(const TFileTable& table, const TFolderModel& nodes);
  // nodes: the new build from the same table, which is in tree order.
  void Restore(TFileTable& table, const TFolderModel& nodes) const;

private:
  struct TFolderFigures {
    TFileEntry* Folder;
    uint64_t TotalSize, OtherTotalSize;
    // The direct files' sums in both measures: from its file group, or from its files.
    uint64_t FilesSize, OtherFilesSize;
    uint32_t DirectFiles, DirectFolders, TotalFiles, TotalFolders;
  };
  std::vector<TFileEntry*> Marked;
  std::vector<TFolderFigures> Folders;
  bool WasOnDisk;
};

}  // namespace tarvelo
