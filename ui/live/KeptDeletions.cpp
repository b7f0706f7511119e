#include "KeptDeletions.h"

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
      if (!child->IsFolder() && !child->OtherLinkName) otherFiles = AddSizes(otherFiles, OtherMeasureSize(table, *child));
    }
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
}

void TKeptDeletions::Restore(const TFileTable& table, const TFolderModel& nodes) const {
  for (TFileEntry* e : Marked) e->Deleted = 1;
  const bool swapped = table.SizesOnDisk() != WasOnDisk;
  std::unordered_map<const TFileEntry*, const TFolderFigures*> figuresOf;
  for (const TFolderFigures& f : Folders) {
    TFileEntry& e = *f.Folder;
    TFolderTotals& t = e.Totals();
    t.TotalSize = swapped ? f.OtherTotalSize : f.TotalSize;
    t.OtherTotalSize = swapped ? f.TotalSize : f.OtherTotalSize;
    e.SetSize(swapped ? f.OtherFilesSize : f.FilesSize);
    t.DirectFiles = f.DirectFiles;
    t.DirectFolders = f.DirectFolders;
    t.TotalFiles = f.TotalFiles;
    t.TotalFolders = f.TotalFolders;
    figuresOf.emplace(&e, &f);
  }
  // The groups of deleted folders: marked, with their folder's files' figures, as the refresh
  // after the marks left them.
  for (const uint32_t group : nodes.FileGroupNodes) {
    const uint32_t folder = nodes.Parent(group);
    const auto at = folder == TFolderModel::NoNode ? figuresOf.end() : figuresOf.find(nodes.Entry(folder));
    if (at == figuresOf.end()) continue;
    const TFolderFigures& f = *at->second;
    TFileEntry& record = *nodes.Entry(group);
    record.Deleted = 1;
    TFolderTotals& t = record.Totals();
    t.DirectFiles = f.DirectFiles;
    t.DirectFolders = f.DirectFolders;
    t.TotalFiles = f.DirectFiles;
    t.TotalFolders = 0;
    record.SetSize(swapped ? f.OtherFilesSize : f.FilesSize);
    t.TotalSize = swapped ? f.OtherFilesSize : f.FilesSize;
    t.OtherTotalSize = swapped ? f.FilesSize : f.OtherFilesSize;
  }
}

}  // namespace tarvelo
