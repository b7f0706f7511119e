#pragma once
// Merging decoded MFT records into a file table: placeholders for folders not yet seen, files
// spread over base and extension records, hard-link names, the root's name; and at the end,
// pruning what does not lie below the root.
#include <string>

#include "FileEntry.h"
#include "FileTable.h"
#include "RecordIndex.h"

namespace tarvelo {

// What the merge takes of a decoded record: the entry's fields, its name (Name points to
// NameLength units, anywhere), and what tells where it belongs.
struct TMergeRecord : TEntryFields {
  uint64_t BaseRef = 0;           // base record reference from the header; 0 for a base record
  bool NameIsDirectory = false;   // the chosen file name marks a folder (its index is present)
  bool HasAttributeList = false;  // attributes, names among them, may lie in extension records
  uint64_t AllocatedSize = 0;     // of non-resident unnamed data, from its first extent
};

class TMftMerge {
public:
  // Names the root folder (record 5) rootName.
  TMftMerge(TFileTable& table, std::u16string rootName) : Files(table), RootName(std::move(rootName)) {}

  // Takes a decoded record into the table; false when it was not taken (it completed an entry
  // already there, or it is no entry). Here, so that the worker's loop over records inlines it.
  bool RecordToEntry(const TMergeRecord& r) {
    // Nameless system records are dropped, unless their name lies in an extension record (as
    // $MFT's does on a volume whose MFT has grown in pieces): they wait for it like user files.
    if (r.ParentRef == 0 && !IsUserRecord(r.RecordNumber) && !r.HasAttributeList) return false;
    if (!(r.Flags & FlagInUse)) return false;
    // ntfs-3g writes folder extension records without the folder flag: such a record belongs to
    // a folder when its base record is already in Directories, or when its name says so.
    const bool folder = (r.Flags & FlagDirectory) ||
                        (r.BaseRef != 0 && (r.NameIsDirectory || Files.Directories.Find(r.BaseRef & RecordNumberMask)));
    return folder ? FolderToEntry(r) : FileToEntry(r);
  }
  bool RecordToEntry(const TMFT_RECORD& r) {
    TMergeRecord fields;
    static_cast<TEntryFields&>(fields) = r;
    fields.BaseRef = r.BaseRef;
    fields.NameIsDirectory = r.NameIsDirectory;
    fields.HasAttributeList = r.HasAttributeList;
    fields.AllocatedSize = r.AllocatedSize;
    return RecordToEntry(fields);
  }
  // After the last record: takes out every entry that does not lie within 256 levels below the
  // root (with no root, every entry), and gives the times that no record gave as unknown.
  void RemoveOrphans();

  TFileTable& Table() const { return Files; }

private:
  void GiveName(TFileEntry* entry, const TMergeRecord& record);
  void ResolveFolderParent(TFileEntry* entry, uint64_t parentRef, const TMergeRecord& record);
  bool FolderToEntry(const TMergeRecord& record);
  bool FileToEntry(const TMergeRecord& record);
  void TakeAllocatedSize(TFileEntry* entry, const TMergeRecord& record);

  TFileTable& Files;
  const std::u16string RootName;
  TRecordIndex PendingFiles;  // files that later records may still complete
};

}  // namespace tarvelo
