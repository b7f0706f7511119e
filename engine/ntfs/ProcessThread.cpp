#include "ProcessThread.h"

#include <thread>

#include "platform/Cpu.h"
#include "platform/Wait.h"

namespace tarvelo {

namespace {
// A batch takes microseconds, a sleeping thread far longer to wake: with a processor each, the
// waiting side spins for up to about a millisecond before it sleeps. Alone on one processor
// spinning would only hold up the other side, so there it yields at once.
const int SpinRounds = AvailableCpus() > 1 ? 100000 : 0;
constexpr int YieldRounds = 20;
constexpr int YieldEvery = 1000;

// Allocated bytes over allocated clusters, when the record holds all of its runs.
uint32_t ClusterSizeFromRuns(const TMFT_RECORD& r) {
  if (r.HasAttributeList || r.Runs.empty()) return 0;
  uint64_t clusters = 0;
  for (const TDataRun& run : r.Runs) clusters += run.Length;
  if (clusters == 0 || r.AllocatedSize % clusters != 0) return 0;
  const uint64_t unit = r.AllocatedSize / clusters;
  const bool plausible = unit >= 256 && unit <= (2u << 20) && (unit & (unit - 1)) == 0;
  return plausible ? static_cast<uint32_t>(unit) : 0;
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}
}  // namespace

TNTFS_ProcessThread::TNTFS_ProcessThread(TMftScan& scan, TMftMerge& merge)
    : Scan(scan),
      Merge(merge),
      RecordLimit(scan.VolumeData.BytesPerFileRecordSegment
                      ? scan.VolumeData.MftValidDataLength / scan.VolumeData.BytesPerFileRecordSegment
                      : 0) {
  Thread = std::thread([this] { Execute(); });
}

TNTFS_ProcessThread::~TNTFS_ProcessThread() { Stop(); }

void TNTFS_ProcessThread::WaitChange(std::atomic<uint64_t>& counter, uint64_t seen) {
  for (int i = 0; i < SpinRounds + YieldRounds; ++i) {
    if (counter.load(std::memory_order_acquire) != seen || WorkerFailed()) return;
    // Yield now and then while spinning: on a busy machine the other side may be waiting for
    // this very processor.
    if (i < SpinRounds && i % YieldEvery != YieldEvery - 1) CpuRelax();
    else std::this_thread::yield();
  }
  while (counter.load(std::memory_order_acquire) == seen && !WorkerFailed()) WaitWhileEqual(counter, seen);
}

void TNTFS_ProcessThread::WaitForFreeBuffer() {
  // The next batch reuses the buffer of the batch two before it, which is done once the worker
  // has taken the batch just before.
  const uint64_t next = Submitted.load(std::memory_order_relaxed);
  for (uint64_t taken; (taken = Taken.load(std::memory_order_acquire)) < next && !WorkerFailed();)
    WaitChange(Taken, taken);
}

void TNTFS_ProcessThread::SubmitBatch(uint64_t count, uint8_t* buffer, uint64_t first, bool singleRecordMode) {
  WaitForFreeBuffer();
  const uint64_t index = Submitted.load(std::memory_order_relaxed);
  Batches[index % 2] = {first, count, buffer, singleRecordMode};
  Submitted.store(index + 1, std::memory_order_release);
  WakeOne(Submitted);
}

void TNTFS_ProcessThread::WaitIdle() {
  const uint64_t all = Submitted.load(std::memory_order_relaxed);
  for (uint64_t done; (done = Done.load(std::memory_order_acquire)) < all && !WorkerFailed();) WaitChange(Done, done);
}

void TNTFS_ProcessThread::Stop() {
  if (!Thread.joinable()) return;
  WaitIdle();
  // Every batch is done: one more count with Terminate set wakes the worker to end.
  Terminate.store(true, std::memory_order_release);
  Submitted.fetch_add(1, std::memory_order_release);
  WakeOne(Submitted);
  Thread.join();
}

void TNTFS_ProcessThread::Execute() {
  for (uint64_t next = 0;; ++next) {
    for (uint64_t submitted; (submitted = Submitted.load(std::memory_order_acquire)) <= next;)
      WaitChange(Submitted, submitted);
    if (Terminate.load(std::memory_order_acquire)) return;
    const TBatch batch = Batches[next % 2];
    Taken.store(next + 1, std::memory_order_release);
    WakeOne(Taken);
    try {
      ProcessBatch(batch);
    } catch (const std::exception& e) {
      Error = e.what();
      Failed.store(true, std::memory_order_release);
    } catch (...) {
      Error = "Unknown error while processing MFT records";
      Failed.store(true, std::memory_order_release);
    }
    if (WorkerFailed()) {
      // Move both counters on, so that a reader waiting for either of them wakes and sees it.
      Taken.store(UINT64_MAX, std::memory_order_release);
      Done.store(UINT64_MAX, std::memory_order_release);
      WakeAll(Taken);
      WakeAll(Done);
      return;
    }
    Done.store(next + 1, std::memory_order_release);
    WakeOne(Done);
  }
}

void TNTFS_ProcessThread::ProcessBatch(TBatch batch) {
  TFileTable& table = Merge.Table();
  const uint32_t size = Scan.VolumeData.BytesPerFileRecordSegment;
  const TDecodeContext context{size, Scan.VolumeData.BytesPerSector, batch.SingleRecordMode};
  uint64_t number = batch.Start;
  for (uint64_t k = 0; k < batch.Count; ++k) {
    if (Scan.WorkerRecordHook) Scan.WorkerRecordHook(number);
    // A dump does not say its cluster size; $MFT's own record does, in its runs.
    const bool findUnit = number == 0 && table.AllocationUnit == 0;
    if (DecodeRecord(context, batch.Buffer + k * size, size, number, Record, findUnit, false, ExtraNames)) {
      if (findUnit) table.AllocationUnit = ClusterSizeFromRuns(Record);
      ++Decoded;
      Merge.RecordToEntry(Record);
      for (size_t i = 0; i < ExtraNames.Size(); ++i) Merge.RecordToEntry(ExtraNames[i]);
    }
    if (++number >= RecordLimit) break;
  }
  Scan.ScanEntryCount.store(table.Entries.size(), std::memory_order_relaxed);
  Scan.ScanDirectoryCount.store(table.Directories.Size(), std::memory_order_relaxed);
}

}  // namespace tarvelo
