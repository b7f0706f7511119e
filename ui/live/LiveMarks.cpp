/*
 * Marks entries gone from disk as deleted and takes them out of the folder totals. CheckChildren
 * asks the disk about a folder's children and hands those that are gone to MarkSubtree, which sets
 * the flags and appends the newly marked entries to the caller's list. TakeOutOfTotals works from
 * such a list, so an entry must reach it only once. The sweep and the watch list share one test of
 * which folders are followed.
 */
#include "LiveMarks.h"

#include <vector>

#include "NameText.h"
#include "SizeMeasures.h"
#include "TextConv.h"

namespace tarvelo {

namespace {

bool IsFollowedFolder(const TFileEntry* e) {
  return e->IsFolder() && !(e->Attributes & AttrReparsePoint) && IsUserRecord(e->RecordNumber());
}

}  // namespace

// The starting node may be marked already: it is then not appended again, but its unmarked
// children are still walked. This keeps an entry from being listed, and later subtracted, twice.
void MarkSubtree(const TFolderModel& nodes, uint32_t node, std::vector<TFileEntry*>& marked) {
  // Chains deeper than any stack exist (longer than PATH_MAX): an explicit one.
  thread_local std::vector<uint32_t> stack;
  stack.assign(1, node);
  while (!stack.empty()) {
    const uint32_t n = stack.back();
    stack.pop_back();
    TFileEntry* e = nodes.Entry(n);
    if (!e->Deleted && !nodes.IsFileGroup(n)) marked.push_back(e);  // a group's record is no entry of the table
    e->Deleted = 1;
    for (uint32_t row = 0; row < nodes.ChildCount(n); ++row) {
      const uint32_t child = nodes.Child(n, row);
      if (!nodes.Entry(child)->Deleted) stack.push_back(child);
    }
  }
}

// The reparse attribute is tested first, so a link that also reads as a folder counts as a link.
TItemKind KindOf(const TFileEntry& entry) {
  if (entry.Attributes & AttrReparsePoint) return TItemKind::Link;
  return entry.IsFolder() ? TItemKind::Folder : TItemKind::File;
}

bool IsGoneFromDisk(const std::string& path, const TFileEntry& entry) { return IsGoneFromDisk(path, KindOf(entry)); }

int CheckChildren(const TFolderModel& nodes, uint32_t folder, const std::string& folderPath,
                  std::vector<TFileEntry*>& marked) {
  int count = 0;
  std::string path = folderPath;
  if (path.empty() || path.back() != '/') path += '/';
  // Each child's name is written over the previous one from here: "/data" becomes "/data/" with
  // base 6, while "/" gets no second separator.
  const size_t base = path.size();
  auto check = [&](uint32_t child) {
    const TFileEntry* e = nodes.Entry(child);
    if (e->Deleted || !IsUserRecord(e->RecordNumber()) || !e->HasName()) return;
    path.resize(base);
    AppendUtf8(path, e->NameView());
    if (!IsGoneFromDisk(path, *e)) return;
    MarkSubtree(nodes, child, marked);
    // Counts children, not entries: a gone folder with 50 unmarked files adds 1 here and 51 to
    // marked.
    ++count;
  };
  for (uint32_t row = 0; row < nodes.ChildCount(folder); ++row) {
    const uint32_t child = nodes.Child(folder, row);
    if (!nodes.IsFileGroup(child)) {
      check(child);
      continue;
    }
    for (uint32_t file = 0; file < nodes.ChildCount(child); ++file) check(nodes.Child(child, file));
  }
  return count;
}

// Each entry takes out only its own share. Say folder D, with files of 10 and 20 bytes, is deleted
// from P: D takes one direct and one total folder from P, and the files take two total files and
// 30 bytes. Their parent is D, so P's DirectFiles stays as it is. An entry passed again would be
// subtracted again.
void TakeOutOfTotals(const std::vector<TFileEntry*>& marked, const TFileTable* table) {
  // Saturating, so that no figure wraps whatever it held.
  auto less = [](auto& field, uint64_t amount) { field = field > amount ? field - amount : 0; };
  const bool other = table && table->DiskSizesKnown;
  for (const TFileEntry* e : marked) {
    const bool folder = e->IsFolder();
    // As the sums count them: another name of a file counted once adds nothing.
    const bool counted = !folder && !e->OtherLinkName;
    const uint64_t size = counted ? e->Size() : 0;
    const uint64_t otherSize = other && counted ? OtherMeasureSize(*table, *e) : 0;
    for (TFileEntry* a = e->Parent; a; a = a->Parent) {
      if (a->Deleted) continue;  // marked itself: it keeps what it held
      TFolderTotals& t = a->Totals();
      if (a == e->Parent) {
        if (folder) {
          less(t.DirectFolders, 1);
        } else {
          less(t.DirectFiles, 1);
          // A folder's own size field holds the size of its direct files.
          a->SetSize(a->DirectFilesSize() > size ? a->DirectFilesSize() - size : 0);
        }
      }
      if (folder) {
        less(t.TotalFolders, 1);
      } else {
        less(t.TotalFiles, 1);
        less(t.TotalSize, size);
        less(t.OtherTotalSize, otherSize);
      }
    }
  }
}

// Construct it before the recount and call Restore after it. Kept holds pointers, so the entries
// must outlive this object.
TDeletedFolderFigures::TDeletedFolderFigures(const TEntryList& entries) {
  for (TFileEntry* e : entries)
    if (e->Deleted && e->IsFolder())
      Kept.push_back({e, e->TotalSize(), e->DirectFilesSize(), e->Totals().OtherTotalSize, e->DirectFiles(),
                      e->DirectFolders(), e->TotalFiles(), e->TotalFolders()});
}

void TDeletedFolderFigures::Restore() const {
  for (const TFigures& f : Kept) {
    TFileEntry& e = *f.Folder;
    e.SetSize(f.DirectFilesSize);
    TFolderTotals& t = e.Totals();
    t.TotalSize = f.TotalSize;
    t.OtherTotalSize = f.OtherTotalSize;
    t.DirectFiles = f.DirectFiles;
    t.DirectFolders = f.DirectFolders;
    t.TotalFiles = f.TotalFiles;
    t.TotalFolders = f.TotalFolders;
  }
}

// The walk starts at the parent, so node's own record is not tested here; IsSweptFolder covers
// that through IsFollowedFolder.
bool InSystemFolder(const TFolderModel& nodes, uint32_t node) {
  for (uint32_t n = nodes.Parent(node); n != TFolderModel::NoNode; n = nodes.Parent(n))
    if (!IsUserRecord(nodes.Entry(n)->RecordNumber())) return true;
  return false;
}

bool IsSweptFolder(const TFolderModel& nodes, uint32_t node) {
  const TFileEntry* e = nodes.Entry(node);
  return !nodes.IsFileGroup(node) && !e->Deleted && IsFollowedFolder(e) && !InSystemFolder(nodes, node);
}

TWatchFolders WatchFoldersOf(const TFolderModel& nodes) {
  TWatchFolders folders;
  if (nodes.Empty()) return folders;
  std::vector<std::pair<uint32_t, uint32_t>> queue{{0, TWatchFolders::Root}};  // node, folder index
  std::u16string name;                                                         // a one-byte name widened
  for (size_t head = 0; head < queue.size(); ++head) {
    // Copied, not referenced: emplace_back below may move the queue's storage.
    const auto [node, index] = queue[head];
    for (uint32_t row = 0; row < nodes.ChildCount(node); ++row) {
      const uint32_t child = nodes.Child(node, row);
      const TFileEntry* e = nodes.Entry(child);
      if (nodes.IsFileGroup(child) || !IsFollowedFolder(e)) continue;
      // The index from Add travels with the child and becomes the parent index of its subfolders.
      // A folder left out is not queued, so nothing below it is reached.
      queue.emplace_back(child, folders.Add(index, e->NameView().In(name)));
    }
  }
  return folders;
}

}  // namespace tarvelo
