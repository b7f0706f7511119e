/*
 * Saves the deletion marks and the deleted folders' figures from one tree, then puts them onto the
 * tree built next. The constructor reads and unmarks, the caller rebuilds, and Restore marks
 * again, sums, and writes the saved figures over the sums. In between, everything is kept by entry
 * pointer and not by node number, so the table's entries must stay where they are.
 */
#include "KeptDeletions.h"

#include "FileGroupSizes.h"
#include "SizeMeasures.h"
#include "SizeSum.h"

#include <unordered_map>

namespace tarvelo {

TKeptDeletions::TKeptDeletions(const TFileTable& table, const TFolderModel& nodes) : WasOnDisk(table.SizesOnDisk()) {
  std::unordered_map<const TFileEntry*, size_t> folderAt;
  for (uint32_t node = 0; node < nodes.Count(); ++node) {
    TFileEntry* e = nodes.Entry(node);
    if (!e->Deleted || nodes.IsFileGroup(node)) continue;  // a group's record is no entry of the table
    Marked.push_back(e);
    if (!e->IsFolder()) continue;
    folderAt.emplace(e, Folders.size());
    // Without a group the folder's few files give the other measure's sum; those taken out
    // before the folder went are counted in it again (nothing shows that figure).
    uint64_t otherFiles = 0;
    for (uint32_t row = 0; row < nodes.ChildCount(node); ++row) {
      const TFileEntry* child = nodes.Entry(nodes.Child(node, row));
      if (!child->IsFolder() && !child->OtherLinkName)
        otherFiles = AddSizes(otherFiles, OtherMeasureSize(table, *child));
    }
    // The two file sums are provisional: a folder that has a file group gets the group's sums
    // below.
    Folders.push_back({e, e->TotalSize(), e->Totals().OtherTotalSize, e->DirectFilesSize(), otherFiles,
                       e->DirectFiles(), e->DirectFolders(), e->TotalFiles(), e->TotalFolders()});
  }
  for (const uint32_t group : nodes.FileGroupNodes) {
    const uint32_t folder = nodes.Parent(group);
    const auto at = folder == TFolderModel::NoNode ? folderAt.end() : folderAt.find(nodes.Entry(folder));
    if (at == folderAt.end()) continue;
    const TFileEntry& record = *nodes.Entry(group);
    Folders[at->second].FilesSize = record.TotalSize();
    Folders[at->second].OtherFilesSize = record.Totals().OtherTotalSize;
  }
  for (TFileEntry* e : Marked) e->Deleted = 0;
}

void TKeptDeletions::Restore(TFileTable& table, const TFolderModel& nodes) const {
  if (Marked.empty()) return;
  for (TFileEntry* e : Marked) e->Deleted = 1;
  // Comes after the marks, so that the sums leave the deleted files out, and before the saved
  // figures, which it would overwrite.
  table.ComputeTotalsInTreeOrder();
  const bool swapped = table.SizesOnDisk() != WasOnDisk;
  std::unordered_map<const TFileEntry*, const TFolderFigures*> figuresOf;
  for (const TFolderFigures& f : Folders) {
    TFileEntry& e = *f.Folder;
    TFolderTotals& t = e.Totals();
    // A folder saved with 300 in the measure in use and 512 in the other gets 512 and 300 once the
    // measure has switched; if it has not, both go back as saved.
    t.TotalSize = swapped ? f.OtherTotalSize : f.TotalSize;
    t.OtherTotalSize = swapped ? f.TotalSize : f.OtherTotalSize;
    e.SetSize(swapped ? f.OtherFilesSize : f.FilesSize);
    t.DirectFiles = f.DirectFiles;
    t.DirectFolders = f.DirectFolders;
    t.TotalFiles = f.TotalFiles;
    t.TotalFolders = f.TotalFolders;
    figuresOf.emplace(&e, &f);
  }
  // Groups copy from their folders, so the folders' figures have to be in place first.
  TakeFolderFiguresIntoGroups(nodes);
  SumFileGroupOtherSizes(nodes, table);
  // The groups of deleted folders are marked too, with what their files held.
  for (const uint32_t group : nodes.FileGroupNodes) {
    const uint32_t folder = nodes.Parent(group);
    const auto at = folder == TFolderModel::NoNode ? figuresOf.end() : figuresOf.find(nodes.Entry(folder));
    if (at == figuresOf.end()) continue;
    TFileEntry& record = *nodes.Entry(group);
    record.Deleted = 1;
    // Written after SumFileGroupOtherSizes, so that the saved sum is the one that stays for a
    // deleted folder's group.
    record.Totals().OtherTotalSize = swapped ? at->second->FilesSize : at->second->OtherFilesSize;
  }
}

}  // namespace tarvelo
