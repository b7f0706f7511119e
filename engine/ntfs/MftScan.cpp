// The MFT scan: the calling thread reads batches of up to 64 records into two alternating
// buffers, the worker decodes and merges them; the table is then pruned to the root's subtree.
#include <algorithm>
#include <vector>

#include "DateTime.h"
#include "FileTable.h"
#include "ProcessThread.h"

namespace tarvelo {

namespace {
constexpr uint64_t BatchRecords = 64;
constexpr uint64_t ProgressEveryBatches = 10;
constexpr size_t MaxErrorMessage = 255;

std::string CutMessage(const char* text) {
  std::string message = *text ? text : "unknown error";
  if (message.size() > MaxErrorMessage) message.resize(MaxErrorMessage);
  return message;
}
}  // namespace

TNTFS_FILES::~TNTFS_FILES() { CloseSource(); }

void TNTFS_FILES::CloseSource() {
  Volume = nullptr;
  Source.reset();
  ImportFile.reset();
}

std::string TNTFS_FILES::EmptyResultError(const std::string& source) const {
  if (IsFolderScan || IsImport || Cancelled || !Entries.empty()) return {};
  return RecordsDecoded ? "No file or folder could be found in " + source
                        : "No MFT record could be read from " + source;
}

uint64_t TNTFS_FILES::RecordCount() const {
  const uint32_t size = VolumeData.BytesPerFileRecordSegment;
  return size ? VolumeData.MftValidDataLength / size : 0;
}

void TNTFS_FILES::Scan() {
  ClearTable();
  PendingFiles.Clear();
  RecordsDecoded = 0;
  ScanEntryCount = 0;
  ScanDirectoryCount = 0;
  Failed = false;
  ErrorMessage.clear();
  if (IsFolderScan) {
    StartFolderScan();  // its errors are not caught: the caller reports them
    return;
  }
  if (IsImport) {
    try {
      ImportNcdu();
    } catch (const std::exception& e) {
      Failed = true;
      ErrorMessage = CutMessage(e.what());
    }
    CloseSource();
    return;
  }
  ScanMft();
}

void TNTFS_FILES::ScanMft() {
  const uint64_t recordSize = VolumeData.BytesPerFileRecordSegment;
  uint64_t n = RecordCount();
  uint64_t q = 0;
  {
    std::vector<uint8_t> buffers[2];
    TNTFS_ProcessThread worker(*this);
    if (OnProgress) OnProgress(0, 0, 0);
    try {
      if (!Source) throw TEngineError("The scan source is not open");
      buffers[0].resize(BatchRecords * recordSize);
      buffers[1].resize(BatchRecords * recordSize);
      // Room for what the source can hold, not for what a damaged MFT may claim.
      Entries.reserve(std::min(n, Source->RecordsAtMost()));
      int current = 0;
      for (uint64_t batches = 1; q < n; ++batches) {
        const uint64_t left = Source->PieceLeft(q, SingleRecordMode);
        uint64_t count = 1;
        uint8_t* buffer = buffers[current].data();
        worker.WaitForFreeBuffer();
        if (SingleRecordMode || left == 0) {
          Source->ReadSingle(q, buffer);
        } else {
          count = std::min({left, BatchRecords, n - q});
          Source->ReadPiece(q, count, buffer);
        }
        if (worker.WorkerFailed()) throw TEngineError(worker.WorkerError());
        worker.SubmitBatch(count, buffer, q, SingleRecordMode || left == 0);
        current ^= 1;
        q += count;
        if (Cancelled) n = q;
        if (batches % ProgressEveryBatches == 0 && OnProgress)
          OnProgress(static_cast<int>(100.0 * q / n), ScanEntryCount.load(), ScanDirectoryCount.load());
      }
    } catch (const std::exception& e) {
      Failed = true;
      ErrorMessage = CutMessage(e.what());
    }
    worker.Stop();
    RecordsDecoded = worker.RecordsDecoded();
    if (worker.WorkerFailed() && !Failed) {
      Failed = true;
      ErrorMessage = CutMessage(worker.WorkerError().c_str());
    }
  }
  RemoveOrphans();
  // Only needed while records are merged; it would point to pruned entries from here on.
  PendingFiles.Clear();
  CloseSource();
}

void TNTFS_FILES::RemoveOrphans() {
  const TFileEntry* root = Directories.Find(5);
  KeepEntries([&](TFileEntry* e) {
    if (e != root && !IsAncestor(root, e)) {
      if (PendingFiles.Find(e->RecordNumber) == e) PendingFiles.Erase(e->RecordNumber);
      return false;
    }
    // A time that no record gave (a placeholder's, or that of an entry whose base record was
    // never read) is unknown, not 1899-12-30.
    if (e->Modified == 0) e->Modified = DateTime1601;
    return true;
  });
}

}  // namespace tarvelo
