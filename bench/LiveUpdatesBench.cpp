// Live updates in the real window (offscreen), driven as a user would: a folder scanned, its
// change notifications set up, then 100,000 files deleted on disk while the window follows.
// One JSON object a line on standard output: {"label": ..., "times": [seconds...]} or
// {"label": ..., "value": ...}.
//
//   live_updates_bench delete TREE --removed FILE [--fanotify] [--runs N]
//       N rescans of TREE (the peer), then the deletion of the two folders with the most files
//       and 5,000 files spread over the rest; the paths removed, relative to TREE, go to FILE
//       (zero-separated) so that the caller can restore them
//   live_updates_bench setup TREE [--fanotify] [--runs N]
//       the notifications' set-up after a scan: time, watches, memory, the kernel's slab growth
#include "DriveCombo.h"
#include "LiveMarks.h"
#include "LocalPath.h"
#include "SourceKind.h"
#include "TextConv.h"
#include "WindowProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace tarvelo;
namespace fs = std::filesystem;

namespace {

using TTimes = std::vector<double>;

void Emit(const std::string& label, const TTimes& times) {
  std::printf("{\"label\": \"%s\", \"times\": [", label.c_str());
  for (size_t i = 0; i < times.size(); ++i) std::printf("%s%.6f", i ? ", " : "", times[i]);
  std::printf("]}\n");
  std::fflush(stdout);
}

void EmitValue(const std::string& label, double value) {
  std::printf("{\"label\": \"%s\", \"value\": %.3f}\n", label.c_str(), value);
  std::fflush(stdout);
}

double Median(TTimes v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Seconds(QElapsedTimer& clock) { return clock.nsecsElapsed() / 1e9; }

// Kernel memory held by inotify watches: marks and their connectors (the caches may be shared
// with others of the same size, so this is what grows, not what is ours alone).
uint64_t SlabBytes() {
  uint64_t bytes = 0;
  for (const char* cache : {"inotify_inode_mark", "fsnotify_mark_connector"}) {
    std::ifstream objects(std::string("/sys/kernel/slab/") + cache + "/objects");
    std::ifstream size(std::string("/sys/kernel/slab/") + cache + "/slab_size");
    uint64_t n = 0, s = 0;
    if (objects >> n && size >> s) bytes += n * s;
  }
  return bytes;
}

struct TBench {
  QTemporaryDir Settings;
  TTestWindow Window;
  QElapsedTimer SinceScan;
  QString Tree;

  TBench(const QString& tree, bool fanotify) : Tree(tree) {
    TStartupContext context;
    context.CmdLine = TCmdLine({QStringLiteral("/opt/tarvelo/tarvelo")});
    context.IniFileName = Settings.filePath(QStringLiteral("tarvelo.ini"));
    context.IsRunningAsAdmin = [](bool) { return true; };
    context.Scan.PickFolder = [tree](QWidget*, const QString&) { return tree; };
    context.LiveUpdates.UseFanotify = fanotify;
    Window = TTestWindow(std::make_unique<TfrmTarveloMain>(std::move(context)));
    Window->resize(1280, 800);
    Window->show();
    if (!QTest::qWaitForWindowExposed(Window.get())) std::fprintf(stderr, "window not exposed\n");
  }

  void Wait(const std::function<bool()>& done, int timeoutMs = 600000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (!done()) std::fprintf(stderr, "gave up waiting\n");
  }

  // A click on Scan with the folder item: seconds to the results (the rescan, the peer), and
  // seconds from the results to the notifications being in place.
  std::pair<double, double> Scan() {
    QComboBox* box = Window.Scan().cbDrive;
    {
      const QSignalBlocker quiet(box);
      box->setCurrentIndex(FolderItemIndex(box));
    }
    QSignalSpy started(Window.shNotify(), &TChangeNotifications::Started);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(Window.Scan().btnScan, Qt::LeftButton);
    Wait([&] { return !Window.Scanner().ScanRunning(); });
    const double scan = Seconds(clock);
    Wait([&] { return started.count() > 0; });
    const double setup = Seconds(clock) - scan;
    if (!Window.Scanner().Ready())
      std::fprintf(stderr, "no results: %s\n", qPrintable(Window.Scan().lblStatus->text()));
    return {scan, setup};
  }
};

// The folders' totals of a fresh scan, compared with what the window shows for the folders that
// are not marked: the number that differ.
int TotalsDifferingFromRescan(const TWindowProbe& window, const QString& tree) {
  auto engine = CreateEngine(PathBytes(tree), TSourceKind::Folder);
  engine->Scan();
  engine->ComputeTotals(false);
  std::map<std::u16string, std::tuple<uint64_t, uint32_t, uint32_t>> rescan;
  for (const TFileEntry* e : engine->Entries)
    if (e->IsFolder()) rescan[engine->FullPath(e)] = {e->TotalSize(), e->TotalFiles(), e->TotalFolders()};
  int differing = 0;
  for (const TFileEntry* e : window.Scanner().Engine()->Entries) {
    if (!e->IsFolder() || e->Deleted) continue;
    const auto it = rescan.find(window.Scanner().Engine()->FullPath(e));
    differing +=
        it == rescan.end() || it->second != std::make_tuple(e->TotalSize(), e->TotalFiles(), e->TotalFolders());
  }
  return differing;
}

struct TTargets {
  std::vector<TFileEntry*> Folders;  // the two with the most files
  std::vector<TFileEntry*> Spread;   // 5,000 files elsewhere
  std::vector<std::string> Paths;    // all of them, in the order they are removed
  std::vector<std::u16string> FolderPrefixes;
};

TTargets ChooseTargets(const TWindowProbe& window) {
  TTargets t;
  TNTFS_FILES& engine = *window.Scanner().Engine();
  std::vector<TFileEntry*> folders;
  for (TFileEntry* e : engine.Entries)
    if (e->IsFolder()) folders.push_back(e);
  std::partial_sort(folders.begin(), folders.begin() + 2, folders.end(),
                    [](auto* a, auto* b) { return a->DirectFiles() > b->DirectFiles(); });
  t.Folders = {folders[0], folders[1]};
  for (TFileEntry* f : t.Folders) t.FolderPrefixes.push_back(engine.FullPath(f) + u"/");
  std::vector<TFileEntry*> others;
  for (TFileEntry* e : engine.Entries)
    if (!e->IsFolder() && e->Parent != t.Folders[0] && e->Parent != t.Folders[1]) others.push_back(e);
  const size_t step = std::max<size_t>(1, others.size() / 5000);
  for (size_t i = 0; i < others.size() && t.Spread.size() < 5000; i += step) t.Spread.push_back(others[i]);
  for (TFileEntry* e : t.Spread) t.Paths.push_back(ToUtf8(engine.FullPath(e)));
  for (TFileEntry* f : t.Folders) t.Paths.push_back(ToUtf8(engine.FullPath(f)));
  return t;
}

void WriteRemovedList(const std::string& file, const TTargets& t, const QString& tree) {
  const std::string root = PathBytes(tree) + "/";
  std::ofstream out(file, std::ios::binary);
  for (const std::string& p : t.Paths) out << p.substr(root.size()) << '\0';
}

int BenchDelete(const QString& tree, bool fanotify, int runs, const std::string& removedList) {
  TBench bench(tree, fanotify);
  TTimes rescans, setups;
  for (int i = 0; i <= runs; ++i) {
    const auto [scan, setup] = bench.Scan();
    if (i == 0) continue;  // the warm-up
    rescans.push_back(scan);
    setups.push_back(setup);
  }
  Emit("rescan", rescans);
  Emit("notifications set up", setups);
  TTestWindow& window = bench.Window;
  const TNotifyStatus status = window.shNotify()->Status();
  EmitValue("fanotify", status.Fanotify);
  EmitValue("watched folders", double(status.Covered));

  const TTargets targets = ChooseTargets(window);
  WriteRemovedList(removedList, targets, tree);
  size_t files = targets.Spread.size();
  for (TFileEntry* f : targets.Folders) files += f->DirectFiles();
  EmitValue("files removed", double(files));

  // What the main thread sees: the window's work on each event (its handler's time, read right
  // after it), each refresh, and a probe timer's gaps.
  QElapsedTimer clock;
  clock.start();
  std::vector<double> big, spread;  // seconds of handler work per event, by kind
  double lastEvent = 0;
  int64_t handlerTotal = window.Live().Figures().HandlerNanoseconds;
  QObject::connect(window.shNotify(), &TChangeNotifications::Delete, window.get(), [&](uint, const QString& path) {
    const double cost = (window.Live().Figures().HandlerNanoseconds - handlerTotal) / 1e9;
    handlerTotal = window.Live().Figures().HandlerNanoseconds;
    const std::u16string p = path.toStdU16String();
    const bool isBig = std::any_of(targets.FolderPrefixes.begin(), targets.FolderPrefixes.end(),
                                   [&](auto& prefix) { return p.starts_with(prefix); });
    (isBig ? big : spread).push_back(cost);
    lastEvent = Seconds(clock);
  });
  std::vector<double> refreshes;
  uint64_t refreshCount = window.Live().Figures().Refreshes;
  int64_t refreshWorkSeen = window.Live().Figures().RefreshNanoseconds;
  QObject::connect(window.timRefreshTree(), &QTimer::timeout, window.get(), [&] {
    if (window.Live().Figures().Refreshes == refreshCount)
      return;  // the timer only looked: marks had moved the refresh
    refreshCount = window.Live().Figures().Refreshes;
    // When the refresh began: this runs after it.
    refreshes.push_back(Seconds(clock) - (window.Live().Figures().RefreshNanoseconds - refreshWorkSeen) / 1e9);
    refreshWorkSeen = window.Live().Figures().RefreshNanoseconds;
  });
  double longestStall = 0, lastTick = 0;
  QTimer probe;
  probe.setInterval(5);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const double now = Seconds(clock);
    longestStall = std::max(longestStall, now - lastTick);
    lastTick = now;
  });
  const int64_t handlersBefore = window.Live().Figures().HandlerNanoseconds,
                refreshesBefore = window.Live().Figures().RefreshNanoseconds;

  std::atomic<bool> removed{false};
  lastTick = Seconds(clock);
  probe.start();
  std::thread remover([&] {
    std::error_code ignored;
    for (const std::string& p : targets.Paths) fs::remove_all(p, ignored);
    removed = true;
  });
  auto allMarked = [&] {
    for (TFileEntry* e : targets.Spread)
      if (!e->Deleted) return false;
    for (TFileEntry* f : targets.Folders)
      if (!f->Deleted) return false;
    return true;
  };
  bench.Wait([&] {
    return removed && allMarked() && !window.timRefreshTree()->isActive() && Seconds(clock) - lastEvent > 1.5;
  });
  remover.join();
  probe.stop();

  size_t lost = 0;
  for (TFileEntry* e : window.Scanner().Engine()->Entries)
    if (!e->Deleted && (std::find(targets.Folders.begin(), targets.Folders.end(), e->Parent) != targets.Folders.end()))
      ++lost;
  for (TFileEntry* e : targets.Spread) lost += !e->Deleted;
  EmitValue("entries not marked", double(lost));
  EmitValue("folders whose totals differ from a rescan", TotalsDifferingFromRescan(window, tree));
  const double handlers = (window.Live().Figures().HandlerNanoseconds - handlersBefore) / 1e9;
  const double refreshWork = (window.Live().Figures().RefreshNanoseconds - refreshesBefore) / 1e9;
  Emit("main-thread work", {handlers + refreshWork});
  Emit("of it refreshes", {refreshWork});
  EmitValue("events", double(window.Live().Figures().Events));
  EmitValue("refreshes", double(refreshes.size()));
  int inOneSecond = 0;
  for (size_t i = 0; i < refreshes.size(); ++i) {
    int n = 0;
    // A millisecond less than a second: the start of a refresh is known to about that.
    for (size_t j = i; j < refreshes.size() && refreshes[j] - refreshes[i] < 0.999; ++j) ++n;
    inOneSecond = std::max(inOneSecond, n);
  }
  EmitValue("most refreshes within a second", inOneSecond);
  Emit("last refresh after the last event", {refreshes.empty() ? 0 : refreshes.back() - lastEvent});
  Emit("longest event-loop stall", {longestStall});
  EmitValue("event cost in the big folders, us", Median(big) * 1e6);
  EmitValue("event cost of spread files, us", Median(spread) * 1e6);
  EmitValue("big / spread event cost", Median(spread) > 0 ? Median(big) / Median(spread) : 0);
  EmitValue("lookup bytes per indexed child",
            window.Live().Lookup().IndexedChildren()
                ? double(window.Live().Lookup().Bytes()) / window.Live().Lookup().IndexedChildren()
                : 0);
  EmitValue("indexed children", double(window.Live().Lookup().IndexedChildren()));
  return 0;
}

int BenchSetup(const QString& tree, bool fanotify, int runs) {
  TBench bench(tree, fanotify);
  TTimes setups;
  uint64_t slabGrowth = 0;
  for (int i = 0; i <= runs; ++i) {
    bench.Window.shNotify()->Stop();
    const uint64_t slabBefore = SlabBytes();
    const auto [scan, setup] = bench.Scan();
    slabGrowth = SlabBytes() - std::min(SlabBytes(), slabBefore);
    if (i) setups.push_back(setup);
  }
  TTestWindow& window = bench.Window;
  const TNotifyStatus status = window.shNotify()->Status();
  Emit("notifications set up", setups);
  EmitValue("fanotify", status.Fanotify);
  EmitValue("folders", double(status.Folders));
  EmitValue("watched folders", double(status.Covered));
  const size_t memory = window.shNotify()->Core().MemoryBytes();
  EmitValue("notifier bytes", double(memory));
  EmitValue("notifier bytes per watched folder", status.Covered ? double(memory) / status.Covered : 0);
  if (status.Inotify)
    EmitValue("kernel slab bytes per watch", status.Covered ? double(slabGrowth) / status.Covered : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  auto option = [&](const std::string& name) {
    const auto it = std::find(args.begin(), args.end(), name);
    return it != args.end() && it + 1 != args.end() ? *(it + 1) : std::string();
  };
  const bool fanotify = std::find(args.begin(), args.end(), "--fanotify") != args.end();
  const int runs = option("--runs").empty() ? 5 : std::max(1, std::stoi(option("--runs")));
  if (args.size() >= 2 && args[0] == "delete" && !option("--removed").empty())
    return BenchDelete(PathText(args[1]), fanotify, runs, option("--removed"));
  if (args.size() >= 2 && args[0] == "setup") return BenchSetup(PathText(args[1]), fanotify, runs);
  std::fprintf(stderr,
               "usage: live_updates_bench delete TREE --removed FILE [--fanotify] [--runs N]\n"
               "       live_updates_bench setup TREE [--fanotify] [--runs N]\n");
  return 2;
}
