#pragma once
// The file table: every file and folder that a scan found, linked to its folder, with the index
// of the folders by record number and the figures summed up the tree. Sources fill it
// (TableSource.h); the scan engine (ScanEngine.h) is a table with its source; the views, the file
// lists and the exports read it.
//
// Where the members are implemented:
//   FileTable.cpp  storage: AddEntry, NewEntry, NewPlaceholder, LookupDirectory, ClearTable,
//                  and FullPath (List and SetName here, KeepEntries, a template, below)
//   Totals.cpp     ComputeTotals and ComputeTotalsInTreeOrder
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "EntryStore.h"
#include "FileEntry.h"
#include "RecordIndex.h"
#include "RootIdentity.h"

namespace tarvelo {

// Entries of a table as 32-bit references: each element reads as the TFileEntry* it stands for
// (and takes one), so a list of ten million entries takes 40 MB rather than 80.
using TEntryList = std::vector<TEntryLink>;

// What identifies a file among its names: a folder scan's device and inode.
struct TLinkIdentity {
  uint64_t Device = 0, Inode = 0;
  bool operator==(const TLinkIdentity&) const = default;
};

class TFileTable {
public:
  TFileTable() = default;
  TFileTable(const TFileTable&) = delete;
  TFileTable& operator=(const TFileTable&) = delete;

  // Every entry (folders, files and placeholders) in the order they were taken in; sorts put
  // it into other orders. The entries themselves stay where they are until ClearTable: the
  // views keep pointers to them.
  TEntryList Entries;
  // Folders and placeholders by record number; the root is 5. Changed only by the calls below.
  TRecordIndex Directories;

  // A new entry from a plain one, its name copied into the table, listed in Entries (and in
  // Directories when it is a folder).
  TFileEntry* AddEntry(const TEntryFields& fields);
  // A new entry numbered recordNumber from a plain one (name copied, no Parent), in no list
  // until List puts it there.
  TFileEntry* NewEntry(const TEntryFields& fields, uint64_t recordNumber);
  // Lists an entry of NewEntry in Entries, and in Directories when it is a folder.
  void List(TFileEntry* entry) {
    Entries.push_back(entry);
    if (entry->IsFolder()) {
      GiveTotals(entry);
      Directories.Insert(entry->RecordNumber(), entry);
      LookupCache.Valid = false;
    }
  }
  // A folder that records refer to before its own record comes: an entry with nothing but its
  // number, listed in Entries and Directories.
  TFileEntry* NewPlaceholder(uint64_t recordNumber);
  // Gives entry a copy of name as its name (at most TNameArena::MaxUnits units).
  void SetName(TFileEntry* entry, const char16_t* name, size_t length) {
    if (length > TNameArena::MaxUnits) length = TNameArena::MaxUnits;
    bool wide = false;
    const uint64_t ref = length ? Names.Store(name, length, wide) : TNameArena::EmptyName;
    entry->NameLow = static_cast<uint32_t>(ref);
    entry->NameHigh = static_cast<uint8_t>(ref >> 32);
    entry->Units = static_cast<uint16_t>(length);
    entry->WideName = wide;
  }
  // Entries beyond chunks * TEntryArena::ChunkEntries raise the engine's error, as the
  // process's limit does (tests).
  void LimitEntryChunks(size_t chunks) { Arena.LimitChunks(chunks); }
  // Gives entry its folder figures, unless it has them already: folders and placeholders get
  // them when made, and ComputeTotals gives them to any other entry that is a parent.
  void GiveTotals(TFileEntry* entry) {
    if (!entry->HasTotals()) entry->AttachTotals(&Folders.emplace_back());
  }
  // Directories.Find that remembers its last answer: records that follow each other mostly
  // name the same folder.
  TFileEntry* LookupDirectory(uint64_t recordNumber);
  // Takes the entries for which keep(entry) is false out of Entries and Directories; the others
  // keep their order. keep sees each entry once, in list order.
  template <class Keep>
  void KeepEntries(Keep&& keep);
  // Empties the table: no entry, no root identified, no folder counted as unreadable or not
  // scanned, no numbering by record.
  void ClearTable();
  // Gives the system back the storage pages that no entry or name uses yet (once a scan is done).
  void ReleaseUnusedStorage() {
    Arena.ReleaseUnused();
    Names.ReleaseUnused();
  }

  // Fills the totals of every folder from everything below it; with reset, from zero.
  void ComputeTotals(bool reset);
  // ComputeTotals(true) in one pass, for a table in tree order (every folder before what lies
  // below it, as SortTreeOrder leaves it): each entry hands its figures to its parent alone,
  // from the last entry to the first. The times are left as they are: they only ever rise, so
  // summing them again over fewer entries changes none.
  void ComputeTotalsInTreeOrder();
  std::u16string FullPath(const TFileEntry* entry) const;

  // Sizes on disk (DiskSizes.cpp). Sources that know them keep them when CollectDiskSizes is
  // set before Fill (the table keeps the request), in a column beside the entries that costs
  // nothing otherwise. The entries' own sizes, and so their totals, sorts and bars, are in one
  // measure; the column holds the other one, with its totals in OtherTotalSize.
  bool CollectDiskSizes = false;
  // The source filled the column (set by the source, cleared by ClearTable).
  bool DiskSizesKnown = false;
  // The entries' sizes are the sizes on disk; the column holds the apparent ones.
  bool SizesOnDisk() const { return OnDisk; }
  // During Fill, before any MeasureSizes: a file's size on disk.
  void SetDiskSize(TFileEntry* e, uint64_t size) {
    if (size || Arena.HasSide()) Arena.SideRef(e) = size;
  }
  uint64_t ApparentSize(const TFileEntry* e) const;  // a file's own, a folder's total
  uint64_t DiskSize(const TFileEntry* e) const;      // the same on disk; apparent when not known
  // Puts the entries' sizes into the measure asked for, with their totals; false (nothing
  // changed) when on disk is asked for and the source gave no sizes on disk.
  bool MeasureSizes(bool onDisk);

  // Hard links (LinkNames.cpp). Folder scans keep what identifies a file of several names when
  // CollectLinks is set before Fill (MFT tables know it by their record numbers).
  bool CollectLinks = false;
  // Set by the source, cleared by ClearTable.
  bool LinksKnown = false;
  // Of the files of several names only.
  std::unordered_map<const TFileEntry*, TLinkIdentity> LinkIdentities;
  // Marks each name of a file but its first in tree order (by name) as OtherLinkName, which
  // the totals then pass over; false (nothing marked) for a table that does not know its links.
  bool CountLinksOnce();
  // Every name counted again, the marks taken off.
  void CountLinksEach();

  // What the source that filled the table says about its entries.
  char16_t PathSeparator = u'\\';
  // Bytes per cluster (MFT sources) or per block (folder scans) of the scanned file system;
  // 0 when unknown. Disk usage is estimated from it.
  uint32_t AllocationUnit = 0;
  // Of a table with live files: the folder its root entry stands for, as the scan began.
  TRootIdentity RootIdentity;
  // Each entry carries the number of the MFT record it was read from: the names of a file with
  // hard links in several folders are entries with one number. Other sources number every
  // entry on its own.
  bool NumberedByRecord = false;
  // Folder scans: folders below the root that could not be listed (they stay in the table,
  // without contents, marked FlagUnreadable). The root itself failing is an error of the scan.
  uint64_t UnreadableFolders = 0;
  // Why each of them could not be listed, in the system's words. They are few, so the reason
  // is kept aside rather than in every entry.
  std::unordered_map<const TFileEntry*, std::string> UnreadableReasons;
  // Folder scans ended by Cancel: folders found but never listed (marked FlagNotScanned).
  uint64_t NotScannedFolders = 0;
  // Items that exclusions left out (marked FlagExcluded); an excluded folder's contents are
  // not among them (a folder scan never saw them, the others drop them).
  uint64_t ExcludedItems = 0;
  // Folder scans: folders on which another file system is mounted that the scan did not enter
  // (marked FlagExcluded), with the type of that file system (empty when unknown). Few.
  std::unordered_map<const TFileEntry*, std::string> OtherFileSystems;
  // Set by ComputeTotals (both forms): some folder's sums went past UINT64_MAX and are held
  // there instead of wrapping. Reports say so, since such a total is a lower bound.
  bool TotalsSaturated = false;

private:
  void SumOtherTotals(bool& saturated);
  uint64_t OtherOf(const TFileEntry* e) const;

  TEntryArena Arena;
  bool OnDisk = false;
  TNameArena Names;
  std::deque<TFolderTotals> Folders;  // a deque: the entries point to them
  struct {
    bool Valid = false;
    uint64_t Number = 0;
    TFileEntry* Result = nullptr;
  } LookupCache;
};

template <class Keep>
void TFileTable::KeepEntries(Keep&& keep) {
  size_t kept = 0;
  for (TFileEntry* e : Entries) {
    if (keep(e)) {
      Entries[kept++] = e;
      continue;
    }
    if (Directories.Find(e->RecordNumber()) == e) Directories.Erase(e->RecordNumber());
  }
  Entries.resize(kept);
  LookupCache.Valid = false;
}

}  // namespace tarvelo
