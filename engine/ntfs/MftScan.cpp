// The MFT scan: the calling thread plans chunks of records, the workers read and decode them,
// the calling thread merges them in record order; the table is then pruned to the root's
// subtree.
#include "MftScan.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "EngineError.h"
#include "Merge.h"
#include "ProcessThread.h"
#include "Volume.h"
#include "platform/Cpu.h"

namespace tarvelo {

namespace {
// The first chunk is a batch of 64 records and each one after it twice as large, up to the
// chunk size: the first entries come at once, and later chunks are large enough that their
// reads and hand-overs cost little beside their decoding.
constexpr uint64_t FirstChunkRecords = 64;
// Each worker reads a chunk into a buffer of its own; together they hold about ScanBufferBytes.
// The merge, not the decoding, sets the pace of a scan, so that more chunks in flight would
// only hold memory; no chunk is smaller than MinChunkBytes, for reads of a useful length.
constexpr uint64_t ScanBufferBytes = uint64_t(1) << 20;
constexpr uint64_t MinChunkBytes = uint64_t(256) << 10;
constexpr uint64_t MaxChunkBytes = uint64_t(1) << 20;
constexpr uint64_t ProgressEveryRecords = 640;
constexpr size_t MaxErrorMessage = 255;

std::string CutMessage(const char* text) {
  std::string message = *text ? text : "unknown error";
  if (message.size() > MaxErrorMessage) message.resize(MaxErrorMessage);
  return message;
}

uint64_t MaxChunkRecords(uint64_t recordSize, unsigned workers) {
  const uint64_t bytes = std::clamp<uint64_t>(ScanBufferBytes / workers, MinChunkBytes, MaxChunkBytes);
  // A chunk numbers its records in 16 bits.
  return std::clamp<uint64_t>(recordSize ? bytes / recordSize : 0, FirstChunkRecords, UINT16_MAX);
}

uint64_t ChunkRecords(uint64_t index, uint64_t most) {
  return index < 16 ? std::min(FirstChunkRecords << index, most) : most;
}

// No more workers than the first chunks of the MFT keep busy: a small volume needs one.
unsigned WorkersFor(uint64_t records, uint64_t most) {
  const unsigned available = TNTFS_ProcessThread::ThreadsFor(AvailableCpus());
  unsigned chunks = 0;
  for (uint64_t planned = 0; planned < records && chunks < available; ++chunks) planned += ChunkRecords(chunks, most);
  return std::max(chunks, 1u);
}
}  // namespace

struct TMftScan::TScanState {
  uint64_t Records;  // to read: the MFT's, fewer after a cancel or a failed fetch
  uint64_t Next;     // the next record to plan
  TFileTable& Table;
  TMftMerge& Merge;
  const TProgressEvent& OnProgress;
};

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
  table.DiskSizesKnown = table.CollectDiskSizes;
  RecordsDecoded = 0;
  ScanEntryCount = 0;
  ScanDirectoryCount = 0;
  TMftMerge merge(table, RootName);
  std::optional<std::string> error;
  try {
    if (!Reader) throw TEngineError("The scan source is not open");
    const uint32_t recordSize = VolumeData.BytesPerFileRecordSegment;
    TScanState scan{RecordCount(), 0, table, merge, onProgress};
    const unsigned threads = WorkersFor(scan.Records, MaxChunkRecords(recordSize, 1));
    const uint64_t most = MaxChunkRecords(recordSize, threads);
    TNTFS_ProcessThread workers(*Reader, {recordSize, VolumeData.BytesPerSector, false}, threads, most,
                                table.AllocationUnit == 0);
    if (onProgress) onProgress(0, 0, 0);
    // Room for what the source can hold, not for what a damaged MFT may claim, and an eighth
    // more for the further names of hard links: a table that outgrew its room at the end of
    // the scan would hold both the old list and one twice as long while it moves.
    const uint64_t records = std::min(scan.Records, Reader->RecordsAtMost());
    table.Entries.reserve(records + records / 8);
    for (uint64_t planned = 0, merged = 0;;) {
      while (scan.Next < scan.Records && planned - merged < workers.Slots()) {
        PlanChunk(workers.TakeSlot(planned), ChunkRecords(planned, most), scan);
        workers.Submit(planned++);
        if (cancelled) scan.Records = scan.Next;
      }
      if (merged == planned) break;
      const TMftChunk& chunk = workers.WaitDecoded(merged++);
      if (!chunk.Error.empty()) throw TEngineError(chunk.Error);
      MergeChunk(chunk, scan);
      // A cancel ends the scan with the chunk in hand; those read ahead are dropped.
      if (cancelled) break;
    }
  } catch (const std::exception& e) {
    error = CutMessage(e.what());
  }
  merge.RemoveOrphans();
  CloseSource();
  if (error) throw TEngineError(*error);
}

void TMftScan::PlanChunk(TMftChunk& chunk, uint64_t records, TScanState& scan) {
  const uint64_t q = scan.Next;
  const TMftPiece piece = Reader->PieceAt(q, SingleRecordMode);
  chunk.First = q;
  if (SingleRecordMode || piece.Left == 0) {
    chunk.Count = 1;
    chunk.Single = true;
    chunk.SingleRecord.resize(VolumeData.BytesPerFileRecordSegment);
    try {
      Reader->ReadSingle(q, chunk.SingleRecord.data());
    } catch (const std::exception& e) {
      // The scan ends here, after the chunks before it are merged.
      chunk.Error = *e.what() ? e.what() : "unknown error";
      scan.Records = q + 1;
    }
  } else {
    chunk.Count = std::min({piece.Left, records, scan.Records - q});
    chunk.Offset = piece.Offset;
  }
  scan.Next = q + chunk.Count;
}

void TMftScan::MergeChunk(const TMftChunk& chunk, TScanState& scan) {
  if (chunk.AllocationUnit) scan.Table.AllocationUnit = chunk.AllocationUnit;
  size_t next = 0;
  for (uint64_t k = 0; k < chunk.Count; ++k) {
    const uint64_t number = chunk.First + k;
    if (WorkerRecordHook) WorkerRecordHook(number);
    for (; next < chunk.Records.size() && chunk.Records[next].Index == k; ++next)
      scan.Merge.RecordToEntry(chunk.Records[next].Record);
    if ((number + 1) % ProgressEveryRecords == 0) ReportProgress(number + 1, scan);
  }
  RecordsDecoded += chunk.Decoded;
  ScanEntryCount.store(scan.Table.Entries.size(), std::memory_order_relaxed);
  ScanDirectoryCount.store(scan.Table.Directories.Size(), std::memory_order_relaxed);
}

void TMftScan::ReportProgress(uint64_t done, TScanState& scan) {
  ScanEntryCount.store(scan.Table.Entries.size(), std::memory_order_relaxed);
  ScanDirectoryCount.store(scan.Table.Directories.Size(), std::memory_order_relaxed);
  if (scan.OnProgress)
    scan.OnProgress(static_cast<int>(100.0 * done / scan.Records), ScanEntryCount.load(), ScanDirectoryCount.load());
}

}  // namespace tarvelo
