/*
 * Runs one worker thread beside the reader, with a single batch in flight. SubmitBatch fills plain
 * fields and then bumps WakeEvent, whose release and acquire make those fields visible to Execute;
 * Busy going back to false returns them to the submitter. An exception ends the worker for good
 * and leaves its text in Error.
 */
#include "ProcessThread.h"

#include "RecordDecoder.h"

namespace tarvelo {

TNTFS_ProcessThread::TNTFS_ProcessThread(TNTFS_FILES& engine)
    : Engine(engine),
      RecordLimit(engine.VolumeData.BytesPerFileRecordSegment
                      ? engine.VolumeData.MftValidDataLength /
                            engine.VolumeData.BytesPerFileRecordSegment
                      : 0) {
  // Started last, since Execute uses the other members at once. VolumeData must be filled in
  // before construction, as RecordLimit is computed from it.
  Thread = std::thread([this] { Execute(); });
}

TNTFS_ProcessThread::~TNTFS_ProcessThread() { Stop(); }

// Failed is tested first because a batch submitted after a failure sets Busy with no thread left
// to clear it.
void TNTFS_ProcessThread::WaitIdle() {
  while (!WorkerFailed() && Busy.load(std::memory_order_acquire)) Busy.wait(true);
}

void TNTFS_ProcessThread::SubmitBatch(uint64_t count, uint8_t* buffer, uint64_t first,
                                      bool singleRecordMode) {
  WaitIdle();
  BatchStart = first;
  BatchCount = count;
  BatchBuffer = buffer;
  BatchSingleRecordMode = singleRecordMode;
  Busy.store(true, std::memory_order_release);
  WakeEvent.fetch_add(1, std::memory_order_release);
  WakeEvent.notify_one();
}

void TNTFS_ProcessThread::Stop() {
  if (!Thread.joinable()) return;
  WaitIdle();
  Terminate = true;
  WakeEvent.fetch_add(1, std::memory_order_release);
  WakeEvent.notify_one();
  Thread.join();
}

void TNTFS_ProcessThread::Execute() {
  uint32_t seen = 0;
  for (;;) {
    WakeEvent.wait(seen, std::memory_order_acquire);
    seen = WakeEvent.load(std::memory_order_acquire);
    if (Terminate) return;
    try {
      ProcessBatch();
    } catch (const std::exception& e) {
      // Written before Failed is stored with release, so a thread that sees the failure may read
      // the text.
      Error = e.what();
      Failed.store(true, std::memory_order_release);
    } catch (...) {
      Error = "Unknown error while processing MFT records";
      Failed.store(true, std::memory_order_release);
    }
    Busy.store(false, std::memory_order_release);
    Busy.notify_one();
    if (WorkerFailed()) return;
  }
}

void TNTFS_ProcessThread::ProcessBatch() {
  const uint32_t size = Engine.VolumeData.BytesPerFileRecordSegment;
  const TDecodeContext context{size, Engine.VolumeData.BytesPerSector, BatchSingleRecordMode};
  for (uint64_t k = 0; k < BatchCount; ++k) {
    if (Engine.WorkerRecordHook) Engine.WorkerRecordHook(BatchStart);
    if (DecodeRecord(context, BatchBuffer + k * size, size, BatchStart, Record, false, false,
                     ExtraNames)) {
      Engine.RecordToEntry(Record);
      for (size_t i = 0; i < ExtraNames.Size(); ++i) Engine.RecordToEntry(ExtraNames[i]);
    }
    // With RecordLimit 100, a batch of 16 from record 96 decodes 96 to 99 and ignores the rest of
    // the buffer.
    if (++BatchStart >= RecordLimit) break;
  }
  Engine.ScanEntryCount.store(Engine.Entries.size(), std::memory_order_relaxed);
  Engine.ScanDirectoryCount.store(Engine.Directories.Size(), std::memory_order_relaxed);
}

}  // namespace tarvelo
