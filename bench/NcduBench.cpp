// The ncdu export step (the table of a scanned dump written as JSON to /dev/null, tree order
// included), the tree order alone, and the import of that export to totals.
// TARVELO_BENCH_DUMP names the dump (default bench/work/bench.MFT); run with a warm cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "NcduExport.h"
#include "ScanEngine.h"
#include "TreeOrder.h"

using namespace tarvelo;

namespace {

std::string DumpPath() {
  const char* path = std::getenv("TARVELO_BENCH_DUMP");
  return path ? path : "bench/work/bench.MFT";
}

// The dump's table, scanned and summed up once, and its export in a temporary file.
struct TScanned {
  std::unique_ptr<TNTFS_FILES> Engine;
  TEntryList ScanOrder;
  std::string ExportPath;
  uint64_t ExportBytes = 0;
};

TScanned& Scanned() {
  static TScanned scanned = [] {
    TScanned s;
    s.Engine = TNTFS_FILES::CreateForFile(DumpPath());
    s.Engine->Scan();
    if (s.Engine->Failed || s.Engine->Entries.empty()) return s;
    s.Engine->ComputeTotals(false);
    s.ScanOrder = s.Engine->Entries;
    s.ExportPath = (std::filesystem::temp_directory_path() / "tarvelo-ncdu-bench.json").string();
    std::FILE* out = std::fopen(s.ExportPath.c_str(), "wb");
    if (out && WriteNcduExport(*s.Engine, out, {"bench", 0})) s.ExportBytes = std::ftell(out);
    if (out) std::fclose(out);
    return s;
  }();
  return scanned;
}

void BM_NcduExport(benchmark::State& state) {
  TScanned& s = Scanned();
  if (!s.ExportBytes) return state.SkipWithError("no dump");
  std::FILE* sink = std::fopen("/dev/null", "wb");
  for (auto _ : state) {
    // As a scan leaves it: in the order the entries were made.
    state.PauseTiming();
    s.Engine->Entries = s.ScanOrder;
    state.ResumeTiming();
    benchmark::DoNotOptimize(WriteNcduExport(*s.Engine, sink, {"bench", 0}));
  }
  std::fclose(sink);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.ExportBytes));
}

// The part of the export that every listing of the table needs: putting it into tree order.
void BM_TreeOrder(benchmark::State& state) {
  TScanned& s = Scanned();
  if (!s.ExportBytes) return state.SkipWithError("no dump");
  for (auto _ : state) {
    state.PauseTiming();
    s.Engine->Entries = s.ScanOrder;
    state.ResumeTiming();
    SortTreeOrder(s.Engine->Entries);
  }
}

void BM_NcduImport(benchmark::State& state) {
  TScanned& s = Scanned();
  if (!s.ExportBytes) return state.SkipWithError("no dump");
  for (auto _ : state) {
    auto engine = TNTFS_FILES::CreateForNcdu(s.ExportPath);
    engine->Scan();
    engine->ComputeTotals(false);
    benchmark::DoNotOptimize(engine->Entries.size());
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.ExportBytes));
}

}  // namespace

BENCHMARK(BM_NcduExport)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TreeOrder)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NcduImport)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
