#pragma once
// The worker of an MFT scan: decodes the batches that the reader hands over and merges them into
// the file table, which it alone writes until the scan ends.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "FileTable.h"
#include "RecordDecoder.h"

namespace tarvelo {

class TNTFS_ProcessThread {
 public:
  explicit TNTFS_ProcessThread(TNTFS_FILES& engine);
  ~TNTFS_ProcessThread();

  // Waits for the previous batch, then hands this one over. The buffer must stay untouched
  // until the next SubmitBatch or Stop returns.
  void SubmitBatch(uint64_t count, uint8_t* buffer, uint64_t first, bool singleRecordMode);
  // Returns when the worker has finished its batch, or at once when it has failed.
  void WaitIdle();
  // Finishes the current batch and ends the thread.
  void Stop();

  bool WorkerFailed() const { return Failed.load(std::memory_order_acquire); }
  const std::string& WorkerError() const { return Error; }

 private:
  void Execute();
  void ProcessBatch();

  TNTFS_FILES& Engine;
  const uint64_t RecordLimit;  // records beyond the MFT's valid data are never decoded
  uint64_t BatchStart = 0;
  uint64_t BatchCount = 0;
  uint8_t* BatchBuffer = nullptr;
  bool BatchSingleRecordMode = false;
  bool Terminate = false;
  std::atomic<bool> Busy{false};
  std::atomic<uint32_t> WakeEvent{0};
  std::atomic<bool> Failed{false};
  std::string Error;
  // Kept across batches so that decoding allocates nothing per record.
  TMFT_RECORD Record;
  TExtraNames ExtraNames;
  std::thread Thread;
};

}  // namespace tarvelo
