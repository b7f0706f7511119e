// The decode-and-merge stage of an MFT scan against reading the same bytes in 64 KiB pieces.
// TARVELO_BENCH_DUMP names the dump (default bench/work/bench.MFT); run with a warm cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "FileTable.h"
#include "Merge.h"
#include "RecordDecoder.h"
#include "platform/File.h"

using namespace tarvelo;

namespace {

constexpr size_t Piece = 64 * 1024;

std::string DumpPath() {
  const char* path = std::getenv("TARVELO_BENCH_DUMP");
  return path ? path : "bench/work/bench.MFT";
}

// Reading: the dump from the page cache into one 64 KiB buffer, piece by piece.
void BM_ReadPieces(benchmark::State& state) {
  TReadOnlyFile file;
  if (!file.Open(DumpPath())) return state.SkipWithError("no dump");
  std::vector<uint8_t> buffer(Piece);
  const uint64_t size = file.Size();
  for (auto _ : state) {
    for (uint64_t at = 0; at < size; at += Piece) benchmark::DoNotOptimize(file.ReadAt(at, buffer.data(), Piece));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// Decoding and merging: what the worker does with each batch of 64 records, on one thread,
// from batches handed over exactly as the reader would (copied into a 64 KiB buffer first, so
// the copy counts against this side).
void BM_DecodeMerge(benchmark::State& state) {
  TReadOnlyFile file;
  if (!file.Open(DumpPath())) return state.SkipWithError("no dump");
  static std::vector<uint8_t> dump;
  if (dump.empty()) {
    dump.resize(file.Size() / 1024 * 1024);
    file.ReadAt(0, dump.data(), dump.size());
  }
  std::vector<uint8_t> buffer(Piece);
  TMFT_RECORD record;
  TExtraNames extra;
  const TDecodeContext context;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<TFileTable>();
    auto merge = std::make_unique<TMftMerge>(*table, u"C:");
    table->Entries.reserve(dump.size() / 1024);
    state.ResumeTiming();
    for (size_t at = 0; at < dump.size(); at += Piece) {
      const size_t bytes = std::min(Piece, dump.size() - at);
      std::memcpy(buffer.data(), dump.data() + at, bytes);
      for (size_t k = 0; k < bytes / 1024; ++k)
        if (DecodeRecord(context, buffer.data() + k * 1024, 1024, at / 1024 + k, record, false, false, extra)) {
          merge->RecordToEntry(record);
          for (size_t i = 0; i < extra.Size(); ++i) merge->RecordToEntry(extra[i]);
        }
    }
    state.PauseTiming();
    merge.reset();
    table.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dump.size()));
}

}  // namespace

BENCHMARK(BM_ReadPieces)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeMerge)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
