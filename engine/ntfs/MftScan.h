#pragma once
// An MFT as the source of a file table: the $MFT of an NTFS volume (a block device, an image
// file, the mount point of a mounted volume) or an MFT dump file.
//
// The calling thread plans chunks of records (64 at first, up to 256 KiB to 1 MiB); the workers
// (TNTFS_ProcessThread) read and decode them side by side; the calling thread merges them into
// the table (TMftMerge) in record order; the table is then pruned to the root's subtree.
//
// Where the members are implemented:
//   MftScan.cpp       Fill and its steps, RecordCount, EmptyResultError
//   DumpSource.cpp    ForDump (reading a dump file)
//   VolumeSource.cpp  ForVolume (reading a volume by $MFT's runs)
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "FileEntry.h"
#include "MftReader.h"
#include "TableSource.h"
#include "VolumeData.h"

namespace tarvelo {

class TVolume;
struct TMftChunk;

class TMftScan final : public TTableSource {
public:
  // An MFT dump file: 1024-byte records, 512-byte update sequence stride, root "C:". Raises
  // TEngineError when the file cannot be opened.
  static std::unique_ptr<TMftScan> ForDump(const std::string& path);
  // An NTFS block device, image file or the mount point of a mounted NTFS volume: opens it and
  // reads $MFT's record with its runs; raises the open errors. The volume's own case table
  // ($UpCase) replaces UpcaseTable, by which the scan's names then compare; without
  // loadCaseTable (a dump, which compares no names) UpcaseTable stays as it is.
  static std::unique_ptr<TMftScan> ForVolume(const std::string& path, bool loadCaseTable = true);
  ~TMftScan() override;

  TSourceKind Kind() const override { return SourceKind; }
  bool HasLiveFiles() const override { return Mounted; }
  // Raises "The scan source is not open" when called again. Errors keep at most 255 characters.
  void Fill(TFileTable& table, const std::atomic<bool>& cancelled, const TProgressEvent& onProgress) override;
  std::string EmptyResultError(const std::string& source) const override;

  // The open volume of a volume source until its scan closes it; null otherwise.
  TVolume* OpenVolume() const { return Volume; }

  TVolumeData VolumeData;
  TMFT_RECORD MftRecord;  // $MFT's own record, with its runs (volumes)
  bool SingleRecordMode = false;
  char DriveLetter = 'C';
  std::u16string RootName = u"C:";  // what the root folder is named

  // Called for every record, in record order, before what it holds is merged, on the thread
  // that runs the scan (tests hold a scan there or make it fail).
  std::function<void(uint64_t recordNumber)> WorkerRecordHook;
  // Records that decoded as valid records in use. None means the source holds no MFT at all
  // (an empty table is then no result).
  uint64_t RecordsDecoded = 0;
  // Progress counts published by the merge while a scan runs.
  std::atomic<uint64_t> ScanEntryCount{0};
  std::atomic<uint64_t> ScanDirectoryCount{0};

private:
  TMftScan(TSourceKind kind, char16_t separator) : SourceKind(kind), PathSeparator(separator) {}
  struct TScanState;
  uint64_t RecordCount() const;
  void CloseSource();
  // Plans the chunk of up to `records` records at the scan's next record.
  void PlanChunk(TMftChunk& chunk, uint64_t records, TScanState& scan);
  void MergeChunk(const TMftChunk& chunk, TScanState& scan);
  void ReportProgress(uint64_t done, TScanState& scan);

  const TSourceKind SourceKind;
  char16_t PathSeparator;
  bool Mounted = false;  // a volume read at its mount point: paths of the local file system
  TRootIdentity Root;    // of a mounted volume
  std::unique_ptr<TMftReader> Reader;
  TVolume* Volume = nullptr;  // inside Reader
};

}  // namespace tarvelo
