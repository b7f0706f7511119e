#pragma once
// What the live updates do to the tree: mark a node and everything below it deleted, tell
// whether an item is really gone from disk, check a folder's children, and list the folders
// to watch. Marks are never taken back; nodes are never removed or added.
#include "ExistenceCheck.h"
#include "FileAttributes.h"
#include "FolderModel.h"
#include "WatchFolders.h"

#include <string>
#include <vector>

namespace tarvelo {

// Sets Deleted on node's entry and on every entry below it (a file group's record included),
// and appends the entries of the file table it marked to `marked`. A child already marked has
// its whole subtree marked: it is not walked again.
void MarkSubtree(const TFolderModel& nodes, uint32_t node, std::vector<TFileEntry*>& marked);

// A deleted subtree reads as it did when it was marked: its folders keep the figures they had
// then (as its files keep their sizes), struck out; only the folders that remain lose them.

// Takes entries that were marked since the totals were last right out of the totals of their
// ancestors that remain: the figures ComputeTotals(true) would give them, since marks always
// cover whole subtrees, at the cost of the marked entries' depth instead of the whole table's.
// With table, of a table with both measures, the other measure's totals too.
void TakeOutOfTotals(const std::vector<TFileEntry*>& marked, const TFileTable* table = nullptr);

// The figures of the deleted folders, kept across a recount of the whole table
// (ComputeTotals(true) leaves a deleted folder only what is not deleted below it: nothing).
class TDeletedFolderFigures {
public:
  explicit TDeletedFolderFigures(const TEntryList& entries);
  void Restore() const;

private:
  struct TFigures {
    TFileEntry* Folder;
    uint64_t TotalSize, DirectFilesSize, OtherTotalSize;
    uint32_t DirectFiles, DirectFolders, TotalFiles, TotalFolders;
  };
  std::vector<TFigures> Kept;
};

// What an entry is for the existence check: a link (a reparse point here), a folder or a file.
TItemKind KindOf(const TFileEntry& entry);
// Whether nothing of the entry's kind is at path any more (ExistenceCheck.h).
bool IsGoneFromDisk(const std::string& path, const TFileEntry& entry);

// Marks the children of folder (the files of its group included) that are gone from disk;
// folderPath is the folder's full path. System records are left alone. Returns how many
// were marked.
int CheckChildren(const TFolderModel& nodes, uint32_t folder, const std::string& folderPath,
                  std::vector<TFileEntry*>& marked);

// Whether node lies in a folder of the volume's own records ($Extend and the like).
bool InSystemFolder(const TFolderModel& nodes, uint32_t node);
// Whether the sweep after lost events checks node's children.
bool IsSweptFolder(const TFolderModel& nodes, uint32_t node);

// The folders to follow, breadth first in the tree's order: links and the volume's own folders
// are left out, with what lies below them.
TWatchFolders WatchFoldersOf(const TFolderModel& nodes);

}  // namespace tarvelo
