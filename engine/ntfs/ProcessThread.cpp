#include "ProcessThread.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/Cpu.h"
#include "platform/Wait.h"

namespace tarvelo {

namespace {
// A chunk takes tens of microseconds, a sleeping thread about as long to wake: a waiting
// thread spins for a few microseconds first. Alone on one processor spinning would only hold
// up the other side, so there it sleeps at once.
const int SpinRounds = AvailableCpus() > 1 ? 4000 : 0;
// Four workers decode faster than the merge takes their records in (three hold it up): more
// would only spin and hold chunks.
constexpr unsigned MaxDecodeThreads = 4;
// Whole sectors at sector offsets: unbuffered volume reads take nothing else.
constexpr size_t ChunkBufferAlignment = 4096;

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

// Returns once counter holds `wanted` or stop is set.
void WaitFor(std::atomic<uint64_t>& counter, uint64_t wanted, const std::atomic<bool>& stop) {
  for (int i = 0;; ++i) {
    const uint64_t seen = counter.load(std::memory_order_acquire);
    if (seen == wanted || stop.load(std::memory_order_acquire)) return;
    if (i < SpinRounds) CpuRelax();
    else WaitWhileEqual(counter, seen);
  }
}

struct TAlignedFree {
  void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(ChunkBufferAlignment)); }
};
using TRawBuffer = std::unique_ptr<uint8_t[], TAlignedFree>;

TRawBuffer NewRawBuffer(size_t bytes) {
  return TRawBuffer(static_cast<uint8_t*>(::operator new[](bytes, std::align_val_t(ChunkBufferAlignment))));
}
}  // namespace

unsigned TNTFS_ProcessThread::ThreadsFor(unsigned cpus) {
  // One processor for the thread that merges; the rest read and decode.
  return std::clamp(cpus > 1 ? cpus - 1 : 1u, 1u, MaxDecodeThreads);
}

TNTFS_ProcessThread::TNTFS_ProcessThread(TMftReader& reader, const TDecodeContext& context, unsigned threads,
                                         uint64_t maxChunkRecords, bool findUnit)
    : Reader(reader),
      Context(context),
      ChunkBytes(maxChunkRecords * context.RecordSize),
      FindUnit(findUnit),
      // Enough chunks in flight that every worker has one while the merge takes another.
      SlotCount(2 * uint64_t(threads) + 2),
      Chunks(new TMftChunk[SlotCount]) {
  for (uint64_t s = 0; s < SlotCount; ++s) {
    Chunks[s].Records.reserve(maxChunkRecords);
    Chunks[s].Names.reserve(maxChunkRecords * 32);  // most names are shorter
  }
  try {
    for (unsigned t = 0; t < threads; ++t) Threads.emplace_back([this] { Execute(); });
  } catch (...) {
    Stop();
    throw;
  }
}

TNTFS_ProcessThread::~TNTFS_ProcessThread() { Stop(); }

TMftChunk& TNTFS_ProcessThread::TakeSlot(uint64_t index) {
  TMftChunk& chunk = Chunks[index % SlotCount];
  chunk.Single = false;
  chunk.Error.clear();
  return chunk;
}

void TNTFS_ProcessThread::Submit(uint64_t index) {
  TMftChunk& chunk = Chunks[index % SlotCount];
  chunk.Planned.store(index + 1, std::memory_order_release);
  // The worker of this number may sleep, and so may the one of the number a round later.
  WakeAll(chunk.Planned);
}

TMftChunk& TNTFS_ProcessThread::WaitDecoded(uint64_t index) {
  TMftChunk& chunk = Chunks[index % SlotCount];
  WaitFor(chunk.Ready, index + 1, Terminate);
  return chunk;
}

void TNTFS_ProcessThread::Stop() {
  if (Terminate.exchange(true, std::memory_order_acq_rel)) return;
  // A value that no chunk number gives, so that every waiting worker wakes and sees Terminate.
  for (uint64_t s = 0; s < SlotCount; ++s) {
    Chunks[s].Planned.store(UINT64_MAX, std::memory_order_release);
    WakeAll(Chunks[s].Planned);
  }
  for (std::thread& t : Threads) t.join();
  Threads.clear();
}

void TNTFS_ProcessThread::Execute() {
  TRawBuffer raw = NewRawBuffer(ChunkBytes);
  // Kept across chunks so that decoding allocates nothing per record.
  TMFT_RECORD record;
  TExtraNames extra;
  for (;;) {
    const uint64_t index = NextClaim.fetch_add(1, std::memory_order_relaxed);
    TMftChunk& chunk = Chunks[index % SlotCount];
    WaitFor(chunk.Planned, index + 1, Terminate);
    if (Terminate.load(std::memory_order_acquire)) return;
    chunk.Records.clear();
    chunk.Names.clear();
    chunk.Decoded = 0;
    chunk.AllocationUnit = 0;
    if (chunk.Error.empty()) {
      try {
        if (!chunk.Single) Reader.ReadPiece(chunk.Offset, chunk.Count, raw.get());
        Decode(chunk, chunk.Single ? chunk.SingleRecord.data() : raw.get(), record, extra);
      } catch (const std::exception& e) {
        chunk.Error = *e.what() ? e.what() : "unknown error";
      } catch (...) {
        chunk.Error = "Unknown error while processing MFT records";
      }
    }
    chunk.Ready.store(index + 1, std::memory_order_release);
    WakeAll(chunk.Ready);
  }
}

void TNTFS_ProcessThread::Decode(TMftChunk& chunk, uint8_t* raw, TMFT_RECORD& record, TExtraNames& extra) {
  const uint32_t size = Context.RecordSize;
  const TDecodeContext context{size, Context.SectorSize, chunk.Single};
  auto keep = [&chunk](const TMFT_RECORD& r, uint16_t index) {
    TDecodedRecord& d = chunk.Records.emplace_back();
    static_cast<TEntryFields&>(d.Record) = r;
    d.Record.Name = nullptr;  // set once Names has stopped growing
    d.Record.BaseRef = r.BaseRef;
    d.Record.NameIsDirectory = r.NameIsDirectory;
    d.Record.HasAttributeList = r.HasAttributeList;
    d.Record.AllocatedSize = r.AllocatedSize;
    d.NameAt = static_cast<uint32_t>(chunk.Names.size());
    d.Index = index;
    chunk.Names.resize(chunk.Names.size() + r.NameLength);
    if (r.NameLength) std::memcpy(chunk.Names.data() + d.NameAt, r.Name, r.NameLength * sizeof(char16_t));
  };
  for (uint64_t k = 0; k < chunk.Count; ++k) {
    const uint64_t number = chunk.First + k;
    // A dump does not say its cluster size; $MFT's own record does, in its runs.
    const bool findUnit = number == 0 && FindUnit;
    // The fixups are applied in place, in the worker's own copy of the records.
    if (!DecodeRecord(context, raw + k * size, size, number, record, findUnit, false, extra)) continue;
    if (findUnit) chunk.AllocationUnit = ClusterSizeFromRuns(record);
    ++chunk.Decoded;
    keep(record, static_cast<uint16_t>(k));
    for (size_t i = 0; i < extra.Size(); ++i) keep(extra[i], static_cast<uint16_t>(k));
  }
  for (TDecodedRecord& d : chunk.Records)
    if (d.Record.NameLength) d.Record.Name = chunk.Names.data() + d.NameAt;
}

}  // namespace tarvelo
