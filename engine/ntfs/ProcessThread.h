#pragma once
// The workers of an MFT scan: a few threads that read chunks of records and decode them, side
// by side, while the scan's own thread plans the chunks and merges the decoded records into the
// file table in record order (it alone writes the table).
//
// Chunk i travels through slot i % Slots(): the scan's thread plans it there once chunk
// i - Slots() is merged (TakeSlot, Submit), the worker that claimed number i reads and decodes
// it, and the scan's thread merges it (WaitDecoded). The hand-over per slot is two counters,
// without locks; a thread that waits spins briefly, then sleeps.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FileEntry.h"
#include "Merge.h"
#include "MftReader.h"
#include "RecordDecoder.h"

namespace tarvelo {

// A decoded record as the merge takes it, its name in the chunk's Names.
struct TDecodedRecord {
  TMergeRecord Record;
  uint32_t NameAt = 0;  // in TMftChunk::Names
  uint16_t Index = 0;   // of the record within its chunk
};

struct TMftChunk {
  // Planned by the scan's thread:
  uint64_t First = 0;   // record number of its first record
  uint64_t Count = 0;   // records
  uint64_t Offset = 0;  // where the source holds them (unless Single)
  bool Single = false;  // one record, fetched by the scan's thread into SingleRecord already
  std::vector<uint8_t> SingleRecord;
  // What stopped the scan here (planning or reading failed); empty when the chunk is good.
  std::string Error;
  // Decoded by a worker, in record order; further hard-link names after their record.
  std::vector<TDecodedRecord> Records;
  std::vector<char16_t> Names;
  uint64_t Decoded = 0;         // valid records in use
  uint32_t AllocationUnit = 0;  // from $MFT's runs, when asked for and record 0 is here

  std::atomic<uint64_t> Planned{0};  // 1 + the number of the chunk planned here
  std::atomic<uint64_t> Ready{0};    // 1 + the number of the chunk decoded here
};

class TNTFS_ProcessThread {
public:
  // Starts `threads` workers that read from reader and decode with context; findUnit: work out
  // the cluster size from record 0's runs. Records of a chunk are at most maxChunkRecords.
  TNTFS_ProcessThread(TMftReader& reader, const TDecodeContext& context, unsigned threads, uint64_t maxChunkRecords,
                      bool findUnit);
  ~TNTFS_ProcessThread();
  TNTFS_ProcessThread(const TNTFS_ProcessThread&) = delete;
  TNTFS_ProcessThread& operator=(const TNTFS_ProcessThread&) = delete;

  uint64_t Slots() const { return SlotCount; }
  // The slot of chunk `index`, to be planned; chunk index - Slots() must be merged.
  TMftChunk& TakeSlot(uint64_t index);
  // Hands the planned chunk over to the workers.
  void Submit(uint64_t index);
  // Waits until chunk `index` is decoded (or its read failed: Error says why).
  TMftChunk& WaitDecoded(uint64_t index);
  // Ends the workers; chunks that are not merged yet are dropped.
  void Stop();

  // How many workers a scan runs here.
  static unsigned ThreadsFor(unsigned cpus);

private:
  void Execute();
  void Decode(TMftChunk& chunk, uint8_t* raw, TMFT_RECORD& record, TExtraNames& extra);

  TMftReader& Reader;
  const TDecodeContext Context;
  const uint64_t ChunkBytes;
  const bool FindUnit;
  const uint64_t SlotCount;
  std::unique_ptr<TMftChunk[]> Chunks;
  std::atomic<uint64_t> NextClaim{0};  // the next chunk number a worker takes
  std::atomic<bool> Terminate{false};
  std::vector<std::thread> Threads;
};

}  // namespace tarvelo
