#include "Merge.h"

#include <cmath>

#include "DateTime.h"
#include "FileAttributes.h"
#include "NtfsLayout.h"
#include "TreeCompare.h"

namespace tarvelo {

namespace {
bool IsDotName(const TFileEntry* e) { return e->NameView() == u"."; }
}  // namespace

void TMftMerge::GiveName(TFileEntry* entry, const TMergeRecord& record) {
  Files.SetName(entry, record.Name, record.NameLength);
  entry->SetParentRef(record.ParentRef);
}

void TMftMerge::ResolveFolderParent(TFileEntry* e, uint64_t parentRef, const TMergeRecord& record) {
  const uint64_t parent = parentRef & RecordNumberMask;
  if (e->RecordNumber() == ntfs::records::Root) {
    // The root names itself as its parent; it is named after the source. It never takes
    // another parent: a damaged record naming a folder below the root would close a cycle.
    if (IsDotName(e)) Files.SetName(e, RootName.data(), RootName.size());
    return;
  }
  if (parent == e->RecordNumber() && parentRef != 0) return;  // its own parent: an orphan
  if (TFileEntry* p = Files.LookupDirectory(parent)) {
    e->Parent = p;
    return;
  }
  if (record.ParentRef != 0) e->Parent = Files.NewPlaceholder(parent);
}

bool TMftMerge::FolderToEntry(const TMergeRecord& r) {
  const bool extension = r.BaseRef != 0;
  const uint64_t key = extension ? (r.BaseRef & RecordNumberMask) : r.RecordNumber;
  TFileEntry* e = Files.Directories.Find(key);
  bool taken = true;
  if (e && e->HasName()) {
    // Complete already (its name may have come from an extension record): keep what the base
    // record adds, above all the folder flag, its time and attributes.
    e->Flags |= r.Flags;
    if (std::trunc(e->Modified) == 0) e->Modified = r.Modified;
    e->Attributes |= r.Attributes;
    return false;
  }
  const bool found = e != nullptr;
  // The entry's parent reference once the record is taken in. Only a name gives an entry
  // without one a parent; before it, the entry's is what ParentRef finds.
  uint64_t parentRef = r.ParentRef;
  if (found) {
    // A placeholder, or a folder made from a record without a name: fill it in place, so that
    // its children keep pointing to it.
    if (!extension) {
      e->SetParentRef(r.ParentRef);
      e->SetSize(0);  // a folder: no size of its own, no totals yet
      e->Modified = r.Modified;
      e->Attributes = r.Attributes;
      e->Flags = r.Flags;
      if (r.HasName()) GiveName(e, r);
    } else {
      if (r.HasName()) GiveName(e, r);
      else parentRef = e->ParentRef();
      taken = false;
    }
  } else {
    e = Files.NewEntry(r, key);
    e->Flags |= FlagDirectory;  // also when it came from an extension record without the flag
  }
  ResolveFolderParent(e, parentRef, r);
  if (!found) Files.List(e);
  return taken;
}

void TMftMerge::TakeAllocatedSize(TFileEntry* e, const TMergeRecord& r) {
  // Only the extent that starts the data gives it; a file whose data is elsewhere takes none.
  if ((e->Attributes | r.Attributes) & AttrDataElsewhere) Files.SetDiskSize(e, 0);
  else if (Files.DiskSize(e) == 0) Files.SetDiskSize(e, r.AllocatedSize);
}

bool TMftMerge::FileToEntry(const TMergeRecord& r) {
  const bool extension = r.BaseRef != 0;
  const uint64_t key = extension ? (r.BaseRef & RecordNumberMask) : r.RecordNumber;
  TFileEntry* e = PendingFiles.Find(key);
  const bool found = e != nullptr;
  if (found) {
    if (e->Size() == 0 && r.Size() != 0) {
      e->SetSize(r.Size());
      e->Flags = (e->Flags & ~FlagResidentData) | (r.Flags & FlagResidentData);
    }
    if (Files.CollectDiskSizes && r.AllocatedSize) TakeAllocatedSize(e, r);
    if (std::trunc(e->Modified) == 0) e->Modified = r.Modified;
    e->Attributes |= r.Attributes;
    if (e->HasName()) return false;
    if (r.HasName()) GiveName(e, r);
  } else if (extension && r.RecordNumber > key) {
    return false;  // its base record came earlier and was complete
  }
  TFileEntry* p = Files.LookupDirectory(r.ParentRef & RecordNumberMask);
  if (!found) {
    e = Files.NewEntry(r, key);
    if (Files.CollectDiskSizes && r.AllocatedSize) TakeAllocatedSize(e, r);
  }
  if (p) e->Parent = p;
  else if (r.ParentRef != 0) e->Parent = Files.NewPlaceholder(r.ParentRef & RecordNumberMask);
  if (found) return false;
  if (!e->HasName() || extension || e->Size() == 0) PendingFiles.Insert(e->RecordNumber(), e);
  Files.List(e);
  return true;
}

void TMftMerge::RemoveOrphans() {
  const TFileEntry* root = Files.Directories.Find(ntfs::records::Root);
  // Whether an entry lies below the root depends on its parent alone, and siblings mostly
  // follow each other in the list: one walk up serves them all.
  const TFileEntry* lastParent = nullptr;
  bool walked = false, lastBelowRoot = false;
  Files.KeepEntries([&](TFileEntry* e) {
    if (e != root) {
      if (!walked || e->Parent != lastParent) {
        lastParent = e->Parent;
        lastBelowRoot = IsAncestor(root, e);
        walked = true;
      }
      if (!lastBelowRoot) return false;
    }
    // A time that no record gave (a placeholder's, or that of an entry whose base record was
    // never read) is unknown, not 1899-12-30.
    if (e->Modified == 0) e->Modified = DateTime1601;
    return true;
  });
  // It would point to pruned entries from here on.
  PendingFiles.Clear();
}

}  // namespace tarvelo
