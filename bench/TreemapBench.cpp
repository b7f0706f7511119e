// Section T: the treemap of a whole scan. Layout and painting of the root, then of the zoom into
// its largest folder, at a panel size, with the tiles and the bytes they take per entry. Median
// of the runs, after one that warms the caches.
//
//   treemap_bench SOURCE [--width W] [--height H] [--runs N] [--threads T]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FolderModel.h"
#include "ScanEngine.h"
#include "SourceKind.h"
#include "TextConv.h"
#include "TileCategory.h"
#include "TreeOrder.h"
#include "TreemapLayout.h"
#include "TreemapPixels.h"

using namespace tarvelo;

namespace {

using TClock = std::chrono::steady_clock;

double Milliseconds(const std::function<void()>& step) {
  const auto start = TClock::now();
  step();
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Takes a copy, so the caller's run order is kept. The element at size / 2 is the true middle of
// an odd count (index 3 of 7) and the upper of the two middle ones of an even count (index 2 of
// 4). It needs at least one value, which main ensures by holding runs at 1 or more.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: treemap_bench SOURCE [--width W] [--height H] [--runs N] [--threads T]\n");
    return 2;
  }
  int width = 1600, height = 1000, runs = 7;
  // hardware_concurrency may return 0 when the count is unknown; rendering then gets one thread.
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // Options are read as flag and value pairs. An unknown flag is skipped together with its value,
  // and a flag left last without a value is ignored.
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--width")) width = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--height")) height = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--threads")) threads = unsigned(std::max(1, std::atoi(argv[i + 1])));
  }
  auto engine = CreateEngine(argv[1], TSourceKind::Detect);
  engine->Scan();
  if (engine->Failed) {
    std::fprintf(stderr, "scan failed: %s\n", engine->ErrorMessage.c_str());
    return 1;
  }
  engine->ComputeTotals(false);
  SortTreeOrder(engine->Entries);
  TFolderModel nodes;
  nodes.Build(engine->Entries, engine->Directories.Find(5));
  // Falls back to the first entry in tree order, so this has to come after the sort; an empty
  // table passes null.
  if (nodes.Empty()) nodes.Build(engine->Entries, engine->Entries.empty() ? nullptr : engine->Entries[0]);
  // The zoom goes into the root's largest folder.
  uint32_t zoom = 0;
  // Node 0 is the root, so zoom == 0 also means that no folder has been chosen yet. Children
  // without children of their own are passed over, and on equal sizes the earlier row stays. If
  // none qualifies, the second pass below measures the root again.
  for (uint32_t row = 0; row < nodes.ChildCount(0); ++row) {
    const uint32_t child = nodes.Child(0, row);
    if (nodes.ChildCount(child) > 0 && (zoom == 0 || TileSize(*nodes.Entry(child)) > TileSize(*nodes.Entry(zoom))))
      zoom = child;
  }
  // Widened before multiplying, so that the product is not computed in int.
  std::vector<uint32_t> pixels(size_t(width) * height);
  const TPixelBuffer buffer{pixels.data(), width, height, size_t(width)};
  TTileCategories categories;
  const TTileColour colour = [&](const TTreemapTile& t) {
    if (t.Kind != TTileKind::File) return FolderTileColour;
    return TileCategoryColour(categories.OfName(nodes.Entry(t.Node)->NameView()));
  };
  std::printf("%zu entries, %u nodes, %dx%d, %u threads for the pixels, %u cores\n", engine->Entries.size(),
              nodes.Count(), width, height, threads, std::thread::hardware_concurrency());
  for (const uint32_t root : {0u, zoom}) {
    std::vector<double> layoutTimes, renderTimes;
    // Kept outside the run loop because the last run's tiles and bytes are printed after it.
    TTreemapLayout layout;
    for (int run = 0; run <= runs; ++run) {
      TTreemapOptions options;
      options.Width = width;
      options.Height = height;
      options.Root = root;
      const double l = Milliseconds([&] { layout.Build(nodes, options); });
      const double r = Milliseconds([&] { RenderTreemap(layout, buffer, colour, threads); });
      // Run 0 only warms the caches: with 7 runs the loop goes round 8 times and keeps 7 times.
      if (run == 0) continue;
      layoutTimes.push_back(l);
      renderTimes.push_back(r);
    }
    const double entries = double(engine->Entries.size());
    // The total adds the two medians, which may come from different runs. Bytes are divided by the
    // whole table's entries, for the zoom too.
    std::printf("%-6s %-40.40s tiles %7zu  layout %6.1f ms  render %6.1f ms  total %6.1f ms  %.2f bytes/entry\n",
                root == 0 ? "root" : "zoom", ToUtf8(engine->FullPath(nodes.Entry(root))).c_str(), layout.Tiles().size(),
                Median(layoutTimes), Median(renderTimes), Median(layoutTimes) + Median(renderTimes),
                double(layout.Bytes()) / entries);
  }
  return 0;
}
