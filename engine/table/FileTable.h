#pragma once
// The file table: every file and folder that a scan found, linked to its folder, with the index
// of the folders by record number and the figures summed up the tree.
//
// Where the members are implemented:
//   FileTable.cpp  storage: AddEntry, NewEntry, List, NewPlaceholder, SetName, LookupDirectory,
//                  ClearTable, and FullPath (KeepEntries, a template, below)
//   Totals.cpp     ComputeTotals and ComputeTotalsInTreeOrder
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "EngineError.h"
#include "EntryStore.h"
#include "FileEntry.h"
#include "MftSource.h"
#include "RecordIndex.h"
#include "RootIdentity.h"
#include "TreeCompare.h"
#include "VolumeData.h"

namespace tarvelo {

class TReadOnlyFile;
class TVolume;

using TProgressEvent = std::function<void(int percent, uint64_t count1, uint64_t count2)>;
using TEntryList = std::vector<TFileEntry*>;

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
  TFileEntry* AddEntry(const TFileEntry& fields);
  // A new entry numbered recordNumber from a plain one (name copied, no Parent), in no list
  // until List puts it there.
  TFileEntry* NewEntry(const TFileEntry& fields, uint64_t recordNumber);
  // Lists an entry of NewEntry in Entries, and in Directories when it is a folder.
  void List(TFileEntry* entry);
  // A folder that records refer to before its own record comes: an entry with nothing but its
  // number, listed in Entries and Directories.
  TFileEntry* NewPlaceholder(uint64_t recordNumber);
  // Gives entry a copy of name as its name.
  void SetName(TFileEntry* entry, const char16_t* name, size_t length);
  // Directories.Find that remembers its last answer: records that follow each other mostly
  // name the same folder.
  TFileEntry* LookupDirectory(uint64_t recordNumber);
  // Takes the entries for which keep(entry) is false out of Entries and Directories; the others
  // keep their order. keep sees each entry once, in list order.
  template <class Keep>
  void KeepEntries(Keep&& keep);
  // Empties the table: no entry, and no folder counted as unreadable or not scanned.
  void ClearTable();

  // Fills the totals of every folder from everything below it; with reset, from zero.
  void ComputeTotals(bool reset);
  // ComputeTotals(true) in one pass, for a table in tree order (every folder before what lies
  // below it, as SortTreeOrder leaves it): each entry hands its figures to its parent alone,
  // from the last entry to the first. The times are left as they are: they only ever rise, so
  // summing them again over fewer entries changes none.
  void ComputeTotalsInTreeOrder();
  std::u16string FullPath(const TFileEntry* entry) const;

  // What the source that filled the table says about its entries.
  char16_t PathSeparator = u'\\';
  // Bytes per cluster (MFT sources) or per block (folder scans) of the scanned file system;
  // 0 when unknown. Disk usage is estimated from it.
  uint32_t AllocationUnit = 0;
  // Folder scans: folders below the root that could not be listed (they stay in the table,
  // without contents, marked FlagUnreadable). The root itself failing is an error of the scan.
  uint64_t UnreadableFolders = 0;
  // Why each of them could not be listed, in the system's words. They are few, so the reason
  // is kept aside rather than in every entry.
  std::unordered_map<const TFileEntry*, std::string> UnreadableReasons;
  // Folder scans ended by Cancel: folders found but never listed (marked FlagNotScanned).
  uint64_t NotScannedFolders = 0;
  // Set by ComputeTotals (both forms): some folder's sums went past UINT64_MAX and are held
  // there instead of wrapping. Reports say so, since such a total is a lower bound.
  bool TotalsSaturated = false;

private:
  TEntryArena Arena;
  TNameArena Names;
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
    if (Directories.Find(e->RecordNumber) == e) Directories.Erase(e->RecordNumber);
  }
  Entries.resize(kept);
  LookupCache.Valid = false;
}

// The scan engine of one source and owner of its file table.
//
// Where the members are implemented:
//   DumpSource.cpp    CreateForFile (an MFT dump as the source)
//   VolumeSource.cpp  CreateForDrive (an NTFS volume, image or mount point as the source)
//   FolderScan.cpp    CreateForFolder, StartFolderScan, ScanFolderTree (listing folders)
//   NcduImport.cpp    CreateForNcdu, ImportNcdu
//   ScanPipeline.cpp  Scan, ScanMft, RecordCount, RemoveOrphans, EmptyResultError
//   Merge.cpp         RecordToEntry and its helpers (decoded records into the table)
//   ProcessThread.cpp the worker that decodes the batches (TNTFS_ProcessThread)
class TNTFS_FILES : public TFileTable {
public:
  // An MFT dump file: 1024-byte records, 512-byte update sequence stride, root "C:".
  static std::unique_ptr<TNTFS_FILES> CreateForFile(const std::string& path);
  // An NTFS block device, image file or the mount point of a mounted NTFS volume. The volume's
  // own case table ($UpCase) replaces UpcaseTable, by which the scan's names then compare;
  // without loadCaseTable (a dump, which compares no names) UpcaseTable stays as it is.
  static std::unique_ptr<TNTFS_FILES> CreateForDrive(const std::string& path, bool loadCaseTable = true);
  // A folder scanned by listing directories; the root entry is named exactly `path`.
  static std::unique_ptr<TNTFS_FILES> CreateForFolder(const std::u16string& path);
  // An ncdu JSON export (ncdu -o, gdu -o, tarvelo-cli export --format ncdu); nothing it names
  // is opened. The root entry is named as in the file.
  static std::unique_ptr<TNTFS_FILES> CreateForNcdu(const std::string& path);
  ~TNTFS_FILES();
  TNTFS_FILES(const TNTFS_FILES&) = delete;
  TNTFS_FILES& operator=(const TNTFS_FILES&) = delete;

  // Fills the table from the source. Errors of MFT scans end up in Failed and ErrorMessage.
  void Scan();
  void Cancel() { Cancelled = true; }

  // Scan building blocks, public so that tests can drive them.
  bool RecordToEntry(const TMFT_RECORD& record);
  void RemoveOrphans();
  void CloseSource();

  bool IsFolderScan = false;
  // Folder scans: file systems mounted below the root are recorded as folders, not entered.
  bool StayOnFileSystem = false;
  // The table's paths name files that exist on this machine now (a folder scan, a volume read
  // at its mount point): only then can its items be opened, deleted or looked up on disk.
  bool HasLiveFiles = false;
  // Of a table with live files: the folder its root entry stands for, as the scan began.
  TRootIdentity RootIdentity;
  bool IsImport = false;  // the table is read from an ncdu export
  std::string SourcePath;
  char DriveLetter = 'C';
  std::u16string RootName = u"C:";  // the root folder's name after an MFT scan
  TVolumeData VolumeData;
  TMFT_RECORD MftRecord;
  bool SingleRecordMode = false;

  TRecordIndex PendingFiles;  // files that later records may still complete (during a scan)

  // Set by Cancel, possibly from another thread than the scan's; stays set after the scan.
  std::atomic<bool> Cancelled{false};
  TProgressEvent OnProgress;
  bool Failed = false;
  std::string ErrorMessage;
  // MFT scans: records that decoded as valid records in use. None means the source holds no
  // MFT at all (an empty table is then no result).
  uint64_t RecordsDecoded = 0;
  // After a scan that did not fail: why its table is no result (an MFT source that gave no
  // entry holds no volume), naming source, the path as the user gave it; empty when the table
  // is a result, an empty folder or import included, and after a cancel.
  std::string EmptyResultError(const std::string& source) const;

  // The open volume of a volume source until the scan closes it; null otherwise.
  TVolume* OpenVolume() const { return Volume; }

  // Called on the worker thread before each decoded record is merged (tests inject failures).
  std::function<void(uint64_t recordNumber)> WorkerRecordHook;

  // Progress counts published by the worker while a scan runs.
  std::atomic<uint64_t> ScanEntryCount{0};
  std::atomic<uint64_t> ScanDirectoryCount{0};

private:
  friend class TNTFS_ProcessThread;
  TNTFS_FILES() = default;

  void ScanMft();
  void StartFolderScan();  // FolderScan.cpp
  void ScanFolderTree(TFileEntry* folder, const std::string& path, double share);
  void ImportNcdu();  // NcduImport.cpp
  void GiveName(TFileEntry* entry, const TMFT_RECORD& record);
  void ResolveFolderParent(TFileEntry* entry, const TMFT_RECORD& record);
  bool FolderToEntry(const TMFT_RECORD& record);
  bool FileToEntry(const TMFT_RECORD& record);
  uint64_t RecordCount() const;

  std::unique_ptr<TMftSource> Source;
  std::unique_ptr<TReadOnlyFile> ImportFile;  // of an import, until its scan
  TVolume* Volume = nullptr;                  // inside Source
};

}  // namespace tarvelo
