// The statistics (files by extension and by age) against the engine's scan of the same source:
// for each SOURCE on the command line (any kind tarvelo-cli takes), the scan with its totals,
// then both tables of the whole table in the scan's order (as tarvelo-cli types and ages
// build them) and in tree order (as the window does). The counter x_scan is the build's time
// over the scan's in the same run; distinct counts the extensions, which the memory follows.
//   stats_bench [benchmark flags] SOURCE...
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>

#include "FileStatistics.h"
#include "SourceKind.h"
#include "TreeOrder.h"
#include "Upcase.h"

using namespace tarvelo;

namespace {

struct TSource {
  std::unique_ptr<TNTFS_FILES> Engine;  // of the last scan
  TEntryList TreeOrder;
  double ScanSeconds = 0;  // the fastest scan
};
std::map<std::string, TSource> Sources;

void BM_Scan(benchmark::State& state, const std::string& path) {
  TSource& s = Sources[path];
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto engine = CreateEngine(path, TSourceKind::Detect);
    engine->Scan();
    if (engine->Failed) return state.SkipWithError(engine->ErrorMessage.c_str());
    engine->ComputeTotals(false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s.ScanSeconds == 0 || seconds < s.ScanSeconds) s.ScanSeconds = seconds;
    state.PauseTiming();
    s.Engine = std::move(engine);  // the previous table goes outside the timing
    state.ResumeTiming();
  }
  s.TreeOrder = s.Engine->Entries;
  SortTreeOrder(s.TreeOrder);
  state.counters["entries"] = double(s.Engine->Entries.size());
}

void BM_Statistics(benchmark::State& state, const std::string& path, bool treeOrder) {
  TSource& s = Sources[path];
  if (!s.Engine) return state.SkipWithError("no scan");
  const TEntryList scanOrder = s.Engine->Entries;
  if (treeOrder) s.Engine->Entries = s.TreeOrder;
  TStatisticsRequest request;
  request.NowUnixSeconds = std::time(nullptr);
  double fastest = 0;
  size_t distinct = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const TFileStatistics statistics = BuildFileStatistics(*s.Engine, request);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (fastest == 0 || seconds < fastest) fastest = seconds;
    distinct = statistics.Types.size();
    benchmark::DoNotOptimize(statistics.Files);
  }
  s.Engine->Entries = scanOrder;
  state.counters["x_scan"] = s.ScanSeconds > 0 ? fastest / s.ScanSeconds : 0;
  state.counters["distinct"] = double(distinct);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InitUpcaseTable(".");
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    benchmark::RegisterBenchmark(("Scan/" + path).c_str(), BM_Scan, path)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark(("Statistics/scan-order/" + path).c_str(), BM_Statistics, path, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark(("Statistics/tree-order/" + path).c_str(), BM_Statistics, path, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
