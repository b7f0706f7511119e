/*
 * Turns plain fields into entries held by the arenas, and keeps the folder index and its
 * one-answer cache in step. AddEntry builds through NewEntry, then sets the parent and lists the
 * result; a placeholder is indexed at once, under its number alone.
 */
#include "FileTable.h"

#include "PathWalk.h"

namespace tarvelo {

void TFileTable::ClearTable() {
  Entries.clear();
  Directories.Clear();
  Arena.Clear();
  Names.Clear();
  Folders.clear();
  // The cached pointer leads into the arena just cleared.
  LookupCache = {};
  RootIdentity = {};
  NumberedByRecord = false;
  UnreadableFolders = 0;
  UnreadableReasons.clear();
  NotScannedFolders = 0;
  ExcludedItems = 0;
  OtherFileSystems.clear();
  LinksKnown = false;
  LinkIdentities.clear();
  DiskSizesKnown = false;
  OnDisk = false;
}

TFileEntry* TFileTable::NewEntry(const TEntryFields& fields, uint64_t recordNumber) {
  TFileEntry* e = Arena.New();
  e->SetRecordNumber(recordNumber);
  // Needs the record number set first: a reference to the entry's own number, as 5 in record 5,
  // marks it as its own parent.
  e->SetParentRef(fields.ParentRef);
  e->Modified = fields.Modified;
  e->Attributes = fields.Attributes;
  e->Flags = fields.Flags;
  // A folder's size field is not taken over; its size word starts at 0.
  if (fields.IsFolder()) GiveTotals(e);
  else e->SetSize(fields.SizeOrDirectFilesSize);
  if (fields.Name && fields.NameLength) SetName(e, fields.Name, fields.NameLength);
  return e;
}

TFileEntry* TFileTable::AddEntry(const TEntryFields& fields) {
  TFileEntry* e = NewEntry(fields, fields.RecordNumber);
  e->Parent = fields.Parent;
  List(e);
  return e;
}

TFileEntry* TFileTable::NewPlaceholder(uint64_t recordNumber) {
  TFileEntry* p = Arena.New();
  p->SetRecordNumber(recordNumber);
  GiveTotals(p);
  Directories.Insert(recordNumber, p);
  Entries.push_back(p);
  // The cache may hold null for this very number from an earlier miss.
  LookupCache.Valid = false;
  return p;
}

TFileEntry* TFileTable::LookupDirectory(uint64_t recordNumber) {
  if (LookupCache.Valid && LookupCache.Number == recordNumber) return LookupCache.Result;
  TFileEntry* found = Directories.Find(recordNumber);
  // Misses are remembered too, so whatever changes Directories must reset Valid.
  LookupCache = {true, recordNumber, found};
  return found;
}

std::u16string TFileTable::FullPath(const TFileEntry* entry) const {
  std::u16string path;
  if (entry)
    WalkPath(
        entry, PathSeparator, [&](std::u16string_view name) { path += name; }, [&] { path += PathSeparator; });
  return path;
}

}  // namespace tarvelo
