// The MFT scan: the calling thread reads batches of up to 64 records into two alternating
// buffers, the worker decodes and merges them; the table is then pruned to the root's subtree.
#include "MftScan.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "EngineError.h"
#include "Merge.h"
#include "ProcessThread.h"
#include "Volume.h"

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

TMftScan::~TMftScan() { CloseSource(); }

void TMftScan::CloseSource() {
  Volume = nullptr;
  Reader.reset();
}

std::string TMftScan::EmptyResultError(const std::string& source) const {
  return RecordsDecoded ? "No file or folder could be found in " + source
                        : "No MFT record could be read from " + source;
}

uint64_t TMftScan::RecordCount() const {
  const uint32_t size = VolumeData.BytesPerFileRecordSegment;
  return size ? VolumeData.MftValidDataLength / size : 0;
}

void TMftScan::Fill(TFileTable& table, const std::atomic<bool>& cancelled, const TProgressEvent& onProgress) {
  table.PathSeparator = PathSeparator;
  table.AllocationUnit = VolumeData.BytesPerCluster;  // a dump's is found in $MFT's runs
  table.RootIdentity = Root;
  table.NumberedByRecord = true;
  RecordsDecoded = 0;
  ScanEntryCount = 0;
  ScanDirectoryCount = 0;
  TMftMerge merge(table, RootName);
  std::optional<std::string> error;
  const uint64_t recordSize = VolumeData.BytesPerFileRecordSegment;
  uint64_t n = RecordCount();
  uint64_t q = 0;
  {
    std::vector<uint8_t> buffers[2];
    TNTFS_ProcessThread worker(*this, merge);
    if (onProgress) onProgress(0, 0, 0);
    try {
      if (!Reader) throw TEngineError("The scan source is not open");
      buffers[0].resize(BatchRecords * recordSize);
      buffers[1].resize(BatchRecords * recordSize);
      // Room for what the source can hold, not for what a damaged MFT may claim.
      table.Entries.reserve(std::min(n, Reader->RecordsAtMost()));
      int current = 0;
      for (uint64_t batches = 1; q < n; ++batches) {
        const uint64_t left = Reader->PieceLeft(q, SingleRecordMode);
        uint64_t count = 1;
        uint8_t* buffer = buffers[current].data();
        worker.WaitForFreeBuffer();
        if (SingleRecordMode || left == 0) {
          Reader->ReadSingle(q, buffer);
        } else {
          count = std::min({left, BatchRecords, n - q});
          Reader->ReadPiece(q, count, buffer);
        }
        if (worker.WorkerFailed()) throw TEngineError(worker.WorkerError());
        worker.SubmitBatch(count, buffer, q, SingleRecordMode || left == 0);
        current ^= 1;
        q += count;
        if (cancelled) n = q;
        if (batches % ProgressEveryBatches == 0 && onProgress)
          onProgress(static_cast<int>(100.0 * q / n), ScanEntryCount.load(), ScanDirectoryCount.load());
      }
    } catch (const std::exception& e) {
      error = CutMessage(e.what());
    }
    worker.Stop();
    RecordsDecoded = worker.RecordsDecoded();
    if (worker.WorkerFailed() && !error) error = CutMessage(worker.WorkerError().c_str());
  }
  merge.RemoveOrphans();
  CloseSource();
  if (error) throw TEngineError(*error);
}

}  // namespace tarvelo
