/*
 * Gives the file group nodes the figures of the files directly in their folder.
 * TakeFolderFiguresIntoGroups copies what the folder already holds, so the folder's totals must be
 * right first. The other measure is added up file by file, since a folder's own OtherTotalSize
 * takes in its subfolders too.
 */
#include "FileGroupSizes.h"

#include "SizeMeasures.h"
#include "SizeSum.h"

namespace tarvelo {

namespace {

template <class Wanted>
void SumGroups(const TFolderModel& nodes, const TFileTable& table, Wanted&& wanted) {
  if (!table.DiskSizesKnown) return;
  for (const uint32_t group : nodes.FileGroupNodes) {
    const uint32_t folder = nodes.Parent(group);
    // The group of a deleted folder is passed over and keeps the sum it had.
    if (folder == TFolderModel::NoNode || nodes.Entry(folder)->Deleted || !wanted(nodes.Entry(folder))) continue;
    bool saturated = false;
    uint64_t sum = 0;
    for (uint32_t row = 0; row < nodes.ChildCount(group); ++row) {
      const TFileEntry* file = nodes.Entry(nodes.Child(group, row));
      // Another name of a file already counted adds nothing: files of 10 and 20 and a second name
      // of the first give 30.
      if (!file->Deleted && !file->OtherLinkName) sum = AddSizes(sum, OtherMeasureSize(table, *file), saturated);
    }
    nodes.Entry(group)->Totals().OtherTotalSize = sum;
  }
}

}  // namespace

void TakeFolderFiguresIntoGroups(const TFolderModel& nodes) {
  for (const uint32_t group : nodes.FileGroupNodes) {
    if (nodes.Parent(group) == TFolderModel::NoNode) continue;
    TFileEntry& record = *nodes.Entry(group);
    const TFileEntry& folder = *nodes.Entry(nodes.Parent(group));
    TFolderTotals& t = record.Totals();
    t.DirectFiles = folder.DirectFiles();
    t.DirectFolders = folder.DirectFolders();
    record.SetSize(folder.DirectFilesSize());
    // A group holds files alone, so its totals are the folder's direct figures.
    t.TotalFiles = folder.DirectFiles();
    t.TotalFolders = 0;
    t.TotalSize = folder.DirectFilesSize();
  }
}

void SumFileGroupOtherSizes(const TFolderModel& nodes, const TFileTable& table) {
  SumGroups(nodes, table, [](const TFileEntry*) { return true; });
}

void SumFileGroupOtherSizes(const TFolderModel& nodes, const TFileTable& table,
                            const std::unordered_set<const TFileEntry*>& folders) {
  // The set names folders, not their groups; an empty one spares the walk over the groups.
  if (folders.empty()) return;
  SumGroups(nodes, table, [&](const TFileEntry* folder) { return folders.count(folder) != 0; });
}

}  // namespace tarvelo
