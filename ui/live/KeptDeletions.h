#pragma once
// The deletion marks across a rebuild of the tree from the same table (the measure of sizes or
// the counting of hard links switched). The build clears every entry's mark and the new sums
// leave a deleted folder only what is not deleted below it (nothing); the live updates' rule
// is that a deleted subtree keeps the figures it had when it was marked. Taken before the
// change, given back after the build: the marks, and each deleted folder's and its file
// group's figures, in the measure now in use (the table holds both).
#include "FileTable.h"
#include "FolderModel.h"

#include <vector>

namespace tarvelo {

class TKeptDeletions {
public:
  TKeptDeletions(const TFileTable& table, const TFolderModel& nodes);
  // nodes: the new build from the same table.
  void Restore(const TFileTable& table, const TFolderModel& nodes) const;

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
