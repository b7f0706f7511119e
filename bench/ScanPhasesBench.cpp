// Where the time of an MFT scan goes, phase by phase, in one process: opening the source, the
// scan (read, decode, merge, pruning), the totals, the tree order and freeing the table; beside
// them a plain read of the same file in 1 MiB pieces (the floor). Median and least of the runs,
// warm cache: on a busy machine the least is the better estimate of the work itself.
//
//   scan_phases_bench SOURCE [--volume] [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ScanEngine.h"
#include "TreeOrder.h"
#include "platform/File.h"

using namespace tarvelo;

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& step) {
  const auto start = TClock::now();
  step();
  return std::chrono::duration<double>(TClock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void PlainRead(const std::string& path) {
  TReadOnlyFile file;
  if (!file.Open(path)) return;
  std::vector<uint8_t> buffer(1 << 20);
  for (uint64_t at = 0, size = file.Size(); at < size; at += buffer.size())
    file.ReadAt(at, buffer.data(), buffer.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan_phases_bench SOURCE [--volume] [--runs N]\n");
    return 2;
  }
  const std::string source = argv[1];
  bool volume = false;
  int runs = 5;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--volume")) volume = true;
    else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  const char* names[] = {"plain read (dump file only)", "open", "scan", "totals", "tree order", "free"};
  std::vector<double> times[6];
  for (int run = 0; run <= runs; ++run) {  // run 0 warms the cache and is not counted
    double t[6] = {};
    std::unique_ptr<TNTFS_FILES> engine;
    if (!volume) t[0] = Seconds([&] { PlainRead(source); });
    t[1] = Seconds(
        [&] { engine = volume ? TNTFS_FILES::CreateForDrive(source, false) : TNTFS_FILES::CreateForFile(source); });
    t[2] = Seconds([&] { engine->Scan(); });
    if (engine->Failed) {
      std::fprintf(stderr, "scan failed: %s\n", engine->ErrorMessage.c_str());
      return 1;
    }
    t[3] = Seconds([&] { engine->ComputeTotals(false); });
    t[4] = Seconds([&] { SortTreeOrder(engine->Entries); });
    const size_t entries = engine->Entries.size();
    t[5] = Seconds([&] { engine.reset(); });
    if (run == 0) {
      std::printf("%zu entries\n", entries);
      continue;
    }
    for (int i = 0; i < 6; ++i) times[i].push_back(t[i]);
  }
  std::printf("%-28s %8s %8s\n", "ms", "median", "least");
  for (int i = 0; i < 6; ++i)
    std::printf("%-28s %8.1f %8.1f\n", names[i], 1000 * Median(times[i]), 1000 * Least(times[i]));
  return 0;
}
