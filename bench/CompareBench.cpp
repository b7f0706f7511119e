// The comparison of two scans (bench/README.md, section K):
//   compare_bench OLD NEW [RUNS]
// scans both (any sources), then times CompareTables and the listing of its changes against
// the engine's scan of NEW, and measures the memory the comparison adds (peak RSS while it
// runs less RSS before it) against the memory of NEW's scan (RSS after less RSS before it).
// Prints medians of RUNS runs (default 5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ChangeTree.h"
#include "SourceKind.h"
#include "TableCompare.h"
#include "Upcase.h"

using namespace tarvelo;

namespace {

using TClock = std::chrono::steady_clock;

// kB of the process's resident set ("VmRSS") or its peak ("VmHWM").
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + line.find(':') + 1);
  return 0;
}

// The peak starts again from the current RSS.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::unique_ptr<TNTFS_FILES> Scan(const std::string& source, double& seconds) {
  auto engine = CreateEngine(source, TSourceKind::Detect);
  const auto start = TClock::now();
  engine->Scan();
  engine->ComputeTotals(false);
  seconds = std::chrono::duration<double>(TClock::now() - start).count();
  if (engine->Failed) {
    std::fprintf(stderr, "%s: %s\n", source.c_str(), engine->ErrorMessage.c_str());
    std::exit(1);
  }
  return engine;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: compare_bench OLD NEW [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  InitUpcaseTable("");
  double ignored = 0;
  auto oldScan = Scan(argv[1], ignored);
  const long beforeNew = StatusKb("VmRSS:");
  std::vector<double> scanTimes;
  auto newScan = Scan(argv[2], ignored);
  scanTimes.push_back(ignored);
  const long tableKb = StatusKb("VmRSS:") - beforeNew;
  for (int i = 1; i < runs; ++i) {
    newScan.reset();
    newScan = Scan(argv[2], ignored);
    scanTimes.push_back(ignored);
  }
  std::vector<double> compareTimes;
  long compareKb = 0;
  size_t items = 0, listed = 0;
  for (int i = 0; i < runs; ++i) {
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    const auto start = TClock::now();
    const TTableComparison comparison = CompareTables(*oldScan, *newScan, {false});
    const auto lines = ListChanges(comparison, {0, -1, 0});
    compareTimes.push_back(std::chrono::duration<double>(TClock::now() - start).count());
    compareKb = std::max(compareKb, StatusKb("VmHWM:") - before);
    items = comparison.Items.size();
    listed = lines.size();
  }
  const double scan = Median(scanTimes), compare = Median(compareTimes);
  std::printf("entries %zu and %zu, items %zu, listed changes %zu\n", oldScan->Entries.size(), newScan->Entries.size(),
              items, listed);
  std::printf("scan of NEW      %.3f s   table %ld KiB\n", scan, tableKb);
  std::printf("compare + list   %.3f s   added %ld KiB\n", compare, compareKb);
  std::printf("time %.2fx the scan (target <= 1.0), memory %.2fx the table (target <= 1.5)\n", compare / scan,
              double(compareKb) / double(tableKb));
  return 0;
}
