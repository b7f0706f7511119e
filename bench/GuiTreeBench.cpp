// The folder tree in the real window, driven as a user would (the dialogs answered by the
// harness): how long a click takes to a painted, browsable tree, what the model adds per entry,
// and how long expanding, re-sorting and painting take. One JSON object a line on standard
// output: {"label": ..., "times": [seconds...]} or {"label": ..., "value": ...}.
//
//   gui_tree_bench mft DUMP [--runs N]   the engine's Scan alone, the results after it, click to browsable,
//                                        model bytes per entry, re-sorts and a viewport paint
//   gui_tree_bench synthetic [--runs N]  expanding 100,000 subfolders and a group of 100,000 files
//   gui_tree_bench memory SOURCE         the scan's steps as the window runs them, each with the
//                                        process's resident and peak memory after it
//   gui_tree_bench click SOURCE          one click to browsable of a folder (or of a file through
//                                        the dump-file item) and the process's peak RSS, at
//                                        browsable and once the file list's page is built
#include "ColumnTable.h"
#include "DriveCombo.h"
#include "LocalPath.h"
#include "SourceKind.h"
#include "TextConv.h"
#include "TreeOrder.h"
#include "Upcase.h"
#include "WindowProbe.h"
#include "platform/Memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace tarvelo;

namespace {

using TTimes = std::vector<double>;

void Emit(const char* label, const TTimes& times) {
  std::printf("{\"label\": \"%s\", \"times\": [", label);
  for (size_t i = 0; i < times.size(); ++i) std::printf("%s%.6f", i ? ", " : "", times[i]);
  std::printf("]}\n");
  std::fflush(stdout);
}

void EmitValue(const char* label, double value) {
  std::printf("{\"label\": \"%s\", \"value\": %.3f}\n", label, value);
  std::fflush(stdout);
}

// A figure of this process from /proc/self/status, in KiB.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return 0;
}

// Notes the viewport's paints, so that a step ends when its result is on the screen.
class TPaintWatch : public QObject {
public:
  explicit TPaintWatch(QWidget* viewport) { viewport->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && (!Counts || Counts())) Painted = true;
    return false;
  }
  // Waits for a paint that Counts, which may have happened already.
  void WaitUntilPainted() {
    QElapsedTimer clock;
    clock.start();
    while (!Painted && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (!Painted) std::fprintf(stderr, "no paint within a minute\n");
  }
  std::function<bool()> Counts;  // which paints count; all when empty
  // Processes events until the next paint is done.
  void WaitForPaint() {
    Painted = false;
    WaitUntilPainted();
  }
  bool Painted = false;
};

struct TBench {
  QTemporaryDir Settings;
  TTestWindow Window;
  std::unique_ptr<TPaintWatch> Watch;

  explicit TBench(const QString& source) {
    TStartupContext context;
    context.CmdLine = TCmdLine({QStringLiteral("/opt/tarvelo/tarvelo")});
    context.IniFileName = Settings.filePath(QStringLiteral("tarvelo.ini"));
    context.IsRunningAsAdmin = [](bool) { return true; };
    context.Scan.PickFolder = [source](QWidget*, const QString&) { return source; };
    context.Scan.OpenDumpFile = [source](QWidget*) { return source; };
    Window = TTestWindow(std::make_unique<TfrmTarveloMain>(std::move(context)));
    Window->resize(1280, 800);
    Window->show();
    if (!QTest::qWaitForWindowExposed(Window.get())) std::fprintf(stderr, "window not exposed\n");
    Watch = std::make_unique<TPaintWatch>(Window.vst()->viewport());
  }

  // Seconds from the click on Scan to a painted, browsable root.
  double ClickToBrowsable(bool folder) {
    QComboBox* box = Window.Scan().cbDrive;
    {
      const QSignalBlocker quiet(box);
      box->setCurrentIndex(folder ? FolderItemIndex(box) : box->findText(QStringLiteral("<MFT file>")));
    }
    // Browsable: the first paint once the results are in the view.
    Watch->Counts = [this] { return Window.Scanner().Ready(); };
    Watch->Painted = false;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(Window.Scan().btnScan, Qt::LeftButton);
    while (Window.Scanner().ScanRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    Watch->WaitUntilPainted();
    const double seconds = clock.nsecsElapsed() / 1e9;
    Watch->Counts = {};
    if (!Window.Scanner().Ready())
      std::fprintf(stderr, "no results: %s\n", qPrintable(Window.Scan().lblStatus->text()));
    return seconds;
  }

  // Opens the file list's page and waits until its list is built and painted.
  void ShowFileList() {
    TPaintWatch files(Window.vstFiles()->viewport());
    files.Counts = [this] { return Window.FileView().Built() && !Window.FileView().Busy(); };
    Window.Pages()->setCurrentWidget(Window.tsFiles());
    files.WaitUntilPainted();
    if (Window.FilesModel()->rowCount() == 0) std::fprintf(stderr, "the file list is empty\n");
  }

  double Timed(const std::function<void()>& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    Watch->WaitForPaint();
    return clock.nsecsElapsed() / 1e9;
  }

  void ClickHeader(int column) {
    QHeaderView* header = Window.vst()->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
};

int Runs(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--runs") return std::max(1, std::atoi(argv[i + 1]));
  return 5;
}

// Expands the nodes from the root down to node.
void ExpandTo(const TWindowProbe& window, uint32_t node) {
  std::vector<uint32_t> chain;
  for (uint32_t n = node; n != TFolderModel::NoNode; n = window.TreeModel()->Nodes().Parent(n)) chain.push_back(n);
  for (auto n = chain.rbegin(); n != chain.rend(); ++n) window.vst()->expand(window.TreeModel()->IndexOf(*n));
}

void BenchMft(const QString& dump, int runs) {
  const std::string bytes = PathBytes(dump);
  TTimes scans;
  for (int i = 0; i <= runs; ++i) {
    auto engine = CreateEngine(bytes, TSourceKind::Dump);
    QElapsedTimer clock;
    clock.start();
    engine->Scan();
    if (i) scans.push_back(clock.nsecsElapsed() / 1e9);  // the first run warms the cache
  }
  Emit("engine Scan", scans);

  {
    // What the model adds, from its allocations and from the process's resident memory.
    auto engine = CreateEngine(bytes, TSourceKind::Dump);
    engine->Scan();
    engine->ComputeTotals(false);
    SortTreeOrder(engine->Entries);
    const long before = StatusKb("VmRSS");
    TFolderModel nodes;
    nodes.Build(engine->Entries, engine->Directories.Find(5));
    nodes.Sort(colSize, true);
    const long after = StatusKb("VmRSS");
    const double entries = double(engine->Entries.size());
    EmitValue("entries", entries);
    EmitValue("model bytes per entry", nodes.Bytes() / entries);
    EmitValue("model RSS bytes per entry", (after - before) * 1024.0 / entries);
  }

  TBench bench(dump);
  TTimes clicks, steps;
  for (int i = 0; i <= runs; ++i) {
    const double seconds = bench.ClickToBrowsable(false);
    if (!i) continue;
    clicks.push_back(seconds);
    const TScanController::TScanTimings& t = bench.Window.Scanner().LastScanTimings();
    steps.push_back(t.Results + t.HandOver);
  }
  Emit("click to browsable", clicks);
  Emit("results after the scan", steps);

  // The largest group open, then whole-tree sorts by name and by time.
  const TWindowProbe& window = bench.Window;
  const TFolderModel& nodes = window.TreeModel()->Nodes();
  uint32_t largest = TFolderModel::NoNode;
  for (uint32_t g : nodes.FileGroupNodes)
    if (largest == TFolderModel::NoNode || nodes.Entry(g)->TotalFiles() > nodes.Entry(largest)->TotalFiles())
      largest = g;
  if (largest != TFolderModel::NoNode) {
    ExpandTo(window, largest);
    window.vst()->scrollTo(window.TreeModel()->IndexOf(largest), QAbstractItemView::PositionAtTop);
    bench.Watch->WaitForPaint();
    EmitValue("largest group files", nodes.Entry(largest)->TotalFiles());
  }
  for (auto [label, column] :
       {std::pair("re-sort Folder", int(colFolder)), std::pair("re-sort Modified", int(colModified))}) {
    TTimes sorts;
    for (int i = 0; i <= runs; ++i) {
      const double seconds = bench.Timed([&, c = column] { bench.ClickHeader(c); });
      if (i) sorts.push_back(seconds);
      // The first sort by Change makes the comparison's keys, which the others reuse.
      else if (column == int(TreeChangeColumn)) Emit("first sort by Change", {seconds});
    }
    Emit(label, sorts);
  }
  TTimes paints;
  for (int i = 0; i <= 4 * runs; ++i) {
    QElapsedTimer clock;
    clock.start();
    window.vst()->viewport()->repaint();
    if (i) paints.push_back(clock.nsecsElapsed() / 1e9);
  }
  Emit("viewport paint", paints);
}

// The scan's thread's steps as the window runs them, each with the process's resident and peak
// memory after it (KiB), to see what is alive at the same moment.
void BenchMemory(const QString& source) {
  auto step = [](const char* label) {
    std::printf("{\"label\": \"%s\", \"rss_kb\": %ld, \"peak_kb\": %ld}\n", label, StatusKb("VmRSS"),
                StatusKb("VmHWM"));
    std::fflush(stdout);
  };
  step("before");
  auto engine = CreateEngine(PathBytes(source),
                             IsDirectoryPath(source) ? TSourceKind::Folder : DetectSourceKind(PathBytes(source)));
  engine->CollectDiskSizes = true;
  engine->CollectLinks = true;
  engine->Scan();
  step("Scan");
  ReleaseFreedMemory();  // as the window's scan job does
  engine->ReleaseUnusedStorage();
  step("freed memory released");
  engine->ComputeTotals(false);
  step("ComputeTotals");
  SortTreeOrder(engine->Entries);
  step("SortTreeOrder");
  TFolderModel nodes;
  nodes.Build(engine->Entries, engine->Directories.Find(5));
  step("folder model Build");
  nodes.Sort(colSize, true);
  step("folder model Sort");
  EmitValue("entries", double(engine->Entries.size()));
  EmitValue("Entries list bytes", double(engine->Entries.capacity() * sizeof(engine->Entries[0])));
  EmitValue("folder model bytes", double(nodes.Bytes()));
}

// A root with a folder of 100,000 subfolders and a folder of 100,000 files (one group).
void BenchSynthetic(int runs) {
  constexpr int Wide = 100000;
  TBench bench(QString{});
  const TWindowProbe& window = bench.Window;
  auto engine = TNTFS_FILES::CreateForFolder(u"/synthetic");
  engine->PathSeparator = u'/';  // paths as a scan of the folder gives them
  uint64_t next = 24;
  auto add = [&](TFileEntry* parent, const std::u16string& name, bool folder, uint64_t size) {
    TEntryFields fields;
    fields.RecordNumber = parent ? next++ : 5;
    fields.ParentRef = parent ? parent->RecordNumber() : 0;
    fields.Parent = parent;
    fields.Flags = folder ? FlagDirectory : 0;
    fields.Attributes = folder ? 0x10 : 0x20;
    fields.Name = name.c_str();
    fields.NameLength = static_cast<uint16_t>(name.size());
    fields.SetSize(size);
    fields.Modified = 45000 + double(next % 1000) / 7;
    return engine->AddEntry(fields);
  };
  TFileEntry* root = add(nullptr, u"/synthetic", true, 0);
  TFileEntry* wide = add(root, u"wide", true, 0);
  TFileEntry* many = add(root, u"many", true, 0);
  for (int i = 0; i < Wide; ++i) {
    const std::u16string n = u"item " + ToUtf16(std::to_string(i * 7919 % Wide));
    add(add(wide, n, true, 0), u"file.bin", false, 1000 + i % 977);
    add(many, n + u".dat", false, 500 + i % 1013);
  }
  engine->ComputeTotals(false);
  SortTreeOrder(engine->Entries);
  TScanResult results;  // as a scan's thread leaves them
  results.Root = engine->Directories.Find(5);
  results.Folders = std::make_unique<TFolderModel>();
  results.Folders->Build(engine->Entries, results.Root);
  results.Folders->Sort(colSize, true);
  results.Engine = std::move(engine);
  window.Scanner().HandOver(results, false);
  bench.Watch->WaitForPaint();

  const QModelIndex root0 = window.TreeModel()->RootIndex();
  QModelIndex wideIndex, manyIndex;
  for (int row = 0; row < window.TreeModel()->rowCount(root0); ++row) {
    const QModelIndex i = window.TreeModel()->index(row, 0, root0);
    (i.data().toString() == QLatin1String("wide") ? wideIndex : manyIndex) = i;
  }
  const QModelIndex group = window.TreeModel()->index(0, 0, manyIndex);
  window.vst()->expand(manyIndex);
  bench.Watch->WaitForPaint();
  for (auto [label, index] :
       {std::pair("expand 100,000 subfolders", wideIndex), std::pair("expand a group of 100,000 files", group)}) {
    TTimes times;
    for (int i = 0; i <= runs; ++i) {
      if (window.vst()->isExpanded(index)) {
        window.vst()->collapse(index);
        bench.Watch->WaitForPaint();
      }
      const double seconds = bench.Timed([&, at = index] { window.vst()->expand(at); });
      if (i) times.push_back(seconds);
    }
    Emit(label, times);
  }
}

// The results of source compared with a saved scan; then whole-tree sorts by Size and by
// Change, each clicked runs times in both directions, to a painted tree.
void BenchCompare(const QString& source, const QString& saved, int runs) {
  TBench bench(source);
  bench.ClickToBrowsable(true);
  const TWindowProbe& window = bench.Window;
  QElapsedTimer clock;
  clock.start();
  window.Compare().StartComparison(saved);
  while (window.Compare().Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  Emit("load and compare the saved scan", {clock.nsecsElapsed() / 1e9});
  if (!window.Compare().Comparing())
    std::fprintf(stderr, "no comparison: %s\n", qPrintable(window.Scan().lblStatus->text()));
  EmitValue("comparison's own MB", double(window.Compare().Comparison()->Bytes()) / 1e6);
  for (auto [label, column] :
       {std::pair("re-sort Size", int(colSize)), std::pair("re-sort Change", int(TreeChangeColumn))}) {
    TTimes sorts;
    for (int i = 0; i <= 2 * runs; ++i) {
      const double seconds = bench.Timed([&, c = column] { bench.ClickHeader(c); });
      if (i) sorts.push_back(seconds);
      // The first sort by Change makes the comparison's keys, which the others reuse.
      else if (column == int(TreeChangeColumn)) Emit("first sort by Change", {seconds});
    }
    Emit(label, sorts);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  SetDefaultUpcaseTable();
  const std::string mode = argc > 1 ? argv[1] : "";
  const int runs = Runs(argc, argv);
  if (mode == "mft" && argc > 2) {
    BenchMft(PathText(argv[2]), runs);
  } else if (mode == "compare" && argc > 3) {
    BenchCompare(PathText(argv[2]), PathText(argv[3]), runs);
  } else if (mode == "memory" && argc > 2) {
    BenchMemory(PathText(argv[2]));
  } else if (mode == "synthetic") {
    BenchSynthetic(runs);
  } else if (mode == "click" && argc > 2) {
    const QString source = PathText(argv[2]);
    TBench bench(source);
    const double seconds = bench.ClickToBrowsable(IsDirectoryPath(source));
    Emit("click to browsable", {seconds});
    EmitValue("peak RSS KiB at browsable", double(StatusKb("VmHWM")));
    bench.ShowFileList();
    EmitValue("peak RSS KiB", double(StatusKb("VmHWM")));  // the tree shown and the file list built
    EmitValue("RSS KiB", double(StatusKb("VmRSS")));
    const TScanController::TScanTimings& t = bench.Window.Scanner().LastScanTimings();
    EmitValue("of which the engine's Scan", t.Scan);
    EmitValue("of which totals, tree order, nodes and sort", t.Results);
    EmitValue("of which the hand-over", t.HandOver);
    EmitValue("entries", bench.Window.Scanner().Engine() ? double(bench.Window.Scanner().Engine()->Entries.size()) : 0);
  } else {
    std::fprintf(stderr,
                 "usage: gui_tree_bench mft DUMP | synthetic | click SOURCE | memory SOURCE | compare FOLDER SAVED "
                 "[--runs N]\n");
    return 2;
  }
  return 0;
}
