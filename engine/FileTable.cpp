#include "FileTable.h"

#include "PathWalk.h"
#include "platform/File.h"

namespace tarvelo {

TNTFS_FILES::~TNTFS_FILES() {
  ClearTable();
  CloseSource();
}

void TNTFS_FILES::ClearTable() {
  Entries.clear();
  Directories.Clear();
  PendingFiles.Clear();
  Arena.Clear();
  Names.Clear();
  LookupCache = {};
  UnreadableFolders = 0;
  RecordsDecoded = 0;
  ScanEntryCount = 0;
  ScanDirectoryCount = 0;
}

void TNTFS_FILES::CloseSource() {
  Volume = nullptr;
  Source.reset();
  ImportFile.reset();
}

TFileEntry* TNTFS_FILES::NewEntry(const TFileEntry& fields, uint64_t recordNumber) {
  TFileEntry* e = Arena.New();
  e->RecordNumber = recordNumber;
  e->ParentRef = fields.ParentRef;
  e->SizeOrDirectFilesSize = fields.IsFolder() ? 0 : fields.SizeOrDirectFilesSize;
  e->Modified = fields.Modified;
  e->Attributes = fields.Attributes;
  e->Flags = fields.Flags;
  if (fields.Name && fields.NameLength) {
    e->Name = Names.Store(fields.Name, fields.NameLength);
    e->NameLength = fields.NameLength;
  }
  return e;
}

TFileEntry* TNTFS_FILES::AddEntry(const TFileEntry& fields) {
  TFileEntry* e = NewEntry(fields, fields.RecordNumber);
  e->Parent = fields.Parent;
  Entries.push_back(e);
  if (e->IsFolder()) {
    Directories.Insert(e->RecordNumber, e);
    LookupCache.Valid = false;
  }
  return e;
}

TFileEntry* TNTFS_FILES::LookupDirectory(uint64_t recordNumber) {
  if (LookupCache.Valid && LookupCache.Number == recordNumber) return LookupCache.Result;
  TFileEntry* found = Directories.Find(recordNumber);
  LookupCache = {true, recordNumber, found};
  return found;
}

void TNTFS_FILES::ComputeTotals(bool reset) {
  if (reset) {
    for (TFileEntry* e : Entries) {
      e->DirectFiles = e->DirectFolders = e->TotalFiles = e->TotalFolders = 0;
      e->TotalSize = 0;
      if (e->IsFolder()) e->SizeOrDirectFilesSize = 0;
    }
  }
  // No chain of parents is longer than the table, unless it runs in a cycle (which a scan
  // never leaves, but a table changed by hand may hold): each walk stops there.
  const size_t longest = Entries.size();
  for (TFileEntry* e : Entries) {
    if (e->IsFolder()) {
      if (e->Deleted) continue;
      if (TFileEntry* a = e->Parent) {
        ++a->DirectFolders;
        for (size_t step = 0; a && step < longest; a = a->Parent, ++step) ++a->TotalFolders;
      }
      continue;
    }
    const uint64_t size = e->Size();
    e->TotalSize = size;
    if (e->Deleted) continue;
    TFileEntry* a = e->Parent;
    if (!a) continue;
    ++a->DirectFiles;
    if (a->IsFolder()) a->SizeOrDirectFilesSize += size;
    for (size_t step = 0; a && step < longest; a = a->Parent, ++step) {
      ++a->TotalFiles;
      a->TotalSize += size;
      if (!(a->Modified > e->Modified)) a->Modified = e->Modified;
    }
  }
}

void TNTFS_FILES::ComputeTotalsInTreeOrder() {
  // The entries lie in the arena in the order of the scan, not the tree's: fetching a few
  // ahead keeps the memory busy instead of waiting for one entry at a time.
  constexpr size_t Ahead = 16;
  const size_t n = Entries.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + Ahead < n) __builtin_prefetch(Entries[i + Ahead], 1);
    TFileEntry* e = Entries[i];
    e->DirectFiles = e->DirectFolders = e->TotalFiles = e->TotalFolders = 0;
    e->TotalSize = e->IsFolder() ? 0 : e->Size();
    if (e->IsFolder()) e->SizeOrDirectFilesSize = 0;
  }
  for (size_t i = n; i-- > 0;) {
    if (i >= Ahead) __builtin_prefetch(Entries[i - Ahead]);
    const TFileEntry* e = Entries[i];
    TFileEntry* p = e->Parent;
    if (!p) continue;
    if (!e->IsFolder()) {
      if (e->Deleted) continue;
      ++p->DirectFiles;
      if (p->IsFolder()) p->SizeOrDirectFilesSize += e->TotalSize;
      ++p->TotalFiles;
      p->TotalSize += e->TotalSize;
      continue;
    }
    // A deleted folder is not counted, but what below it is not deleted still is.
    if (!e->Deleted) ++p->DirectFolders, ++p->TotalFolders;
    p->TotalFolders += e->TotalFolders;
    p->TotalFiles += e->TotalFiles;
    p->TotalSize += e->TotalSize;
  }
}

std::u16string TNTFS_FILES::FullPath(const TFileEntry* entry) const {
  std::u16string path;
  if (entry)
    WalkPath(entry, PathSeparator, [&](std::u16string_view name) { path += name; },
             [&] { path += PathSeparator; });
  return path;
}

}  // namespace tarvelo
