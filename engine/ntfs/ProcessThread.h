#pragma once
// The worker of an MFT scan: decodes the batches that the reader hands over and merges them into
// the file table, which it alone writes until the scan ends.
//
// Hand-over through two alternating buffers: while the worker decodes one batch, the reader
// fills the other and leaves it waiting, so the worker goes straight on to it. The reader fills
// a buffer only once the worker has taken the batch before, which means the batch before that,
// the buffer's last contents, is done.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "Merge.h"
#include "MftScan.h"
#include "RecordDecoder.h"

namespace tarvelo {

class TNTFS_ProcessThread {
public:
  // Merges into merge's table; reads the record geometry, the worker hook and the progress
  // counts of scan.
  TNTFS_ProcessThread(TMftScan& scan, TMftMerge& merge);
  ~TNTFS_ProcessThread();

  // Waits until the buffer that the next batch will use is free (or the worker has failed).
  void WaitForFreeBuffer();
  // Hands a filled batch over; call WaitForFreeBuffer before filling it.
  void SubmitBatch(uint64_t count, uint8_t* buffer, uint64_t first, bool singleRecordMode);
  // Returns when every batch handed over is done, or at once when the worker has failed.
  void WaitIdle();
  // Finishes the batches handed over and ends the thread.
  void Stop();

  bool WorkerFailed() const { return Failed.load(std::memory_order_acquire); }
  const std::string& WorkerError() const { return Error; }
  // Valid records in use among those decoded; read after Stop.
  uint64_t RecordsDecoded() const { return Decoded; }

private:
  struct TBatch {
    uint64_t Start = 0;
    uint64_t Count = 0;
    uint8_t* Buffer = nullptr;
    bool SingleRecordMode = false;
  };
  void Execute();
  void ProcessBatch(TBatch batch);
  // Spins briefly, then sleeps until counter differs from `seen` (or the worker failed).
  void WaitChange(std::atomic<uint64_t>& counter, uint64_t seen);

  TMftScan& Scan;
  TMftMerge& Merge;
  const uint64_t RecordLimit;  // records beyond the MFT's valid data are never decoded
  TBatch Batches[2];
  std::atomic<uint64_t> Submitted{0};  // batches handed over
  std::atomic<uint64_t> Taken{0};      // batches the worker has started
  std::atomic<uint64_t> Done{0};       // batches finished
  std::atomic<bool> Terminate{false};
  std::atomic<bool> Failed{false};
  std::string Error;
  uint64_t Decoded = 0;
  // Kept across batches so that decoding allocates nothing per record.
  TMFT_RECORD Record;
  TExtraNames ExtraNames;
  std::thread Thread;
};

}  // namespace tarvelo
