#pragma once
// The scan engine of one source: the file table that a scan fills, the source that fills it,
// and how the last scan ended.
//
// Where the members are implemented:
//   ScanEngine.cpp  the constructors (CreateForFile, CreateForDrive, CreateForFolder,
//                   CreateForNcdu), Scan, EmptyResultError
// and the sources the constructors make: ntfs/MftScan.h (dumps and volumes),
// folder/FolderScan.h (folders), ncdu/NcduImport.h (ncdu exports).
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "EngineError.h"
#include "FileTable.h"
#include "TableSource.h"

namespace tarvelo {

class TNTFS_FILES : public TFileTable {
public:
  // An MFT dump file: 1024-byte records, 512-byte update sequence stride, root "C:".
  static std::unique_ptr<TNTFS_FILES> CreateForFile(const std::string& path);
  // An NTFS block device, image file or the mount point of a mounted NTFS volume. The volume's
  // own case table ($UpCase) replaces UpcaseTable, by which the scan's names then compare;
  // without loadCaseTable (a dump, which compares no names) UpcaseTable stays as it is.
  static std::unique_ptr<TNTFS_FILES> CreateForDrive(const std::string& path, bool loadCaseTable = true);
  // A folder scanned by listing directories; the root entry is named exactly `path`. With
  // stayOnFileSystem, file systems mounted below the root are recorded as folders, not entered.
  // exclude: the patterns of Exclusions.h.
  static std::unique_ptr<TNTFS_FILES> CreateForFolder(const std::u16string& path, bool stayOnFileSystem = false,
                                                      std::vector<std::u16string> exclude = {});
  // An ncdu JSON export (ncdu -o, gdu -o, tarvelo-cli export --format ncdu); nothing it names
  // is opened. The root entry is named as in the file.
  static std::unique_ptr<TNTFS_FILES> CreateForNcdu(const std::string& path);
  // The constructors raise TEngineError when the source cannot be opened: an engine is only
  // ever made of an open source. sourcePath is the path as it was given.
  TNTFS_FILES(std::unique_ptr<TTableSource> source, std::string sourcePath);

  // Fills the table from the source. Never raises: a scan that could not read its source ends
  // with Failed set and the reason in ErrorMessage, whatever the kind of source.
  void Scan();
  void Cancel() { Cancelled = true; }

  TSourceKind Kind() const { return Source->Kind(); }
  // The source as the type it was made as (an MFT source's volume and worker hook, say); null
  // when it is another.
  template <class T>
  T* SourceAs() const {
    return dynamic_cast<T*>(Source.get());
  }
  // After a scan that did not fail: why its table is no result (an MFT source that gave no
  // entry holds no volume), naming source, the path as the user gave it; empty when the table
  // is a result, an empty folder or import included, and after a cancel.
  std::string EmptyResultError(const std::string& source) const;

  const std::string SourcePath;
  // The table's paths name files that exist on this machine now (a folder scan, a volume read
  // at its mount point): only then can its items be opened, deleted or looked up on disk.
  const bool HasLiveFiles;
  // Set by Cancel, possibly from another thread than the scan's; stays set after the scan.
  std::atomic<bool> Cancelled{false};
  TProgressEvent OnProgress;
  // Sources that fill the table whole (all but folder scans, which leave them out as they
  // list): the patterns of Exclusions.h applied to the table after each scan.
  std::vector<std::u16string> ExcludeAfterScan;
  bool Failed = false;
  std::string ErrorMessage;

private:
  std::unique_ptr<TTableSource> Source;
};

}  // namespace tarvelo
