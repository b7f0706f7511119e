// The file view's own code timed in the real window (offscreen), on the table of one scan of
// a dump, for bench/run.sh section E:
//   file_view_bench DUMP OUTDIR [--runs N] [--plain TEXT] [--nowhere TEXT]
// Each case runs once to warm up, then N times; OUTDIR/LABEL.json gets its times in the form
// hyperfine exports (results[0].times). A build is timed from BuildFileList until the rows are
// in and the list has laid them out and painted once; a re-sort from the header's new order
// until the same. OUTDIR/memory.json: bytes per listed file (model and view: the RSS with the
// whole table listed less that with 1,000 files listed), and what a File Name sort adds to the
// peak RSS.
#include "ErrorReporting.h"
#include "ProcessMemory.h"
#include "TreeOrder.h"
#include "WindowProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <malloc.h>

using namespace tarvelo;

namespace {

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"), after the events still due (the
// finished build's job is deleted later) and after handing free heap memory back.
long StatusKiB(const char* field) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  malloc_trim(0);
  std::ifstream status("/proc/self/status");
  const std::string key = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct TCase {
  QString Label;
  QString Text;
  bool MatchName;
  int CapIndex;  // of cbMaxFiles: 0 ALL, 2 1,000, 4 100,000
};

class TBench {
public:
  TBench(TWindowProbe window, QString out, int runs) : W(window), Out(std::move(out)), Runs(runs) {}

  void SetPanel(const TCase& c) {
    const QSignalBlocker a(W.Search().edFileSearch), b(W.Search().rbMatchFilename), d(W.Search().rbMatchPath),
        e(W.Search().cbMaxFiles);
    W.Search().edFileSearch->setText(c.Text);
    (c.MatchName ? W.Search().rbMatchFilename : W.Search().rbMatchPath)->setChecked(true);
    W.Search().cbMaxFiles->setCurrentIndex(c.CapIndex);
  }
  void SetOrder(int column, Qt::SortOrder order, bool quiet) {
    const QSignalBlocker block(quiet ? W.vstFiles()->header() : nullptr);
    W.vstFiles()->header()->setSortIndicator(column, order);
  }
  // Until the list shows what it holds.
  void Shown() { W.vstFiles()->viewport()->repaint(); }

  double Build() {
    QElapsedTimer clock;
    clock.start();
    W.FileView().BuildFileList();
    while (W.FileView().Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Shown();
    return clock.nsecsElapsed() / 1e9;
  }
  double Resort(int column, Qt::SortOrder order) {
    SetOrder(column, order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder, true);
    QElapsedTimer clock;
    clock.start();
    SetOrder(column, order, false);  // as a header click: the window's handler sorts
    Shown();
    return clock.nsecsElapsed() / 1e9;
  }

  void Save(const QString& label, const QList<double>& times, int rows) {
    QJsonArray t;
    for (double s : times) t.append(s);
    QJsonObject result{{"command", label}, {"times", t}, {"rows", rows}};
    QFile file(QDir(Out).filePath(label + ".json"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QJsonDocument(QJsonObject{{"results", QJsonArray{result}}}).toJson());
    std::printf("   %-22s %8d rows, median %.3f s\n", qPrintable(label), rows, Median(times));
  }
  static double Median(QList<double> t) {
    std::sort(t.begin(), t.end());
    return t.isEmpty() ? 0 : t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
  }

  void RunBuild(const TCase& c) {
    SetPanel(c);
    SetOrder(2, Qt::DescendingOrder, true);
    QList<double> times;
    for (int i = 0; i <= Runs; ++i) {
      const double t = Build();
      if (i > 0) times.append(t);
    }
    Save(c.Label, times, W.FilesModel()->rowCount());
  }
  void RunResort(const QString& label, int column, Qt::SortOrder order) {
    QList<double> times;
    for (int i = 0; i <= Runs; ++i) {
      const double t = Resort(column, order);
      if (i > 0) times.append(t);
    }
    Save(label, times, W.FilesModel()->rowCount());
  }

  TWindowProbe W;
  QString Out;
  int Runs;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ReturnLargeBuffersWhenFreed();  // as the program does
  TTarveloApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: file_view_bench DUMP OUTDIR [--runs N] [--plain TEXT] [--nowhere TEXT]\n");
    return 2;
  }
  int runs = 5;
  QString plain = QStringLiteral("Windows"), nowhere = QStringLiteral("no such text anywhere");
  for (int i = 3; i + 1 < args.size(); i += 2) {
    if (args[i] == "--runs") runs = std::max(1, args[i + 1].toInt());
    if (args[i] == "--plain") plain = args[i + 1];
    if (args[i] == "--nowhere") nowhere = args[i + 1];
  }
  QDir().mkpath(args[2]);

  auto engine = TNTFS_FILES::CreateForFile(args[1].toStdString());
  engine->Scan();
  if (engine->Failed) {
    std::fprintf(stderr, "file_view_bench: %s\n", engine->ErrorMessage.c_str());
    return 1;
  }
  engine->ComputeTotals(false);
  SortTreeOrder(engine->Entries);

  QTemporaryDir settings;
  TStartupContext context;
  context.CmdLine = TCmdLine({QStringLiteral("file_view_bench")});
  context.IniFileName = settings.filePath(QStringLiteral("tarvelo.ini"));
  context.IsRunningAsAdmin = [](bool) { return true; };
  context.MessageHook = [](const TMessage&) { return QMessageBox::Ok; };
  TfrmTarveloMain window(std::move(context));
  const TWindowProbe probe(window);
  window.show();
  probe.Pages()->setCurrentWidget(probe.tsFiles());
  QCoreApplication::processEvents();
  // The results as a scan's thread leaves them: the folder model built and sorted by size.
  TScanResult results;
  results.Root = engine->Directories.Find(5);
  results.Folders = std::make_unique<TFolderModel>();
  results.Folders->Build(engine->Entries, results.Root);
  results.Folders->Sort(colSize, true);
  results.Engine = std::move(engine);
  probe.Scanner().HandOver(results, false);

  TBench bench(probe, args[2], runs);
  std::printf("== file view on %zu entries, %d runs each after one warm-up\n", probe.Scanner().Engine()->Entries.size(),
              runs);
  // What the listed rows hold: the RSS with a short list (after the one-time costs of a first
  // build: threads, the collator's tables, the painting's caches) and with the whole table.
  bench.RunBuild({"cap-1000", {}, false, 2});
  const long before = StatusKiB("VmRSS");
  bench.RunBuild({"all-by-size", {}, false, 0});
  const long listed = StatusKiB("VmRSS");
  const int rows = probe.FilesModel()->rowCount();
  for (const auto& [label, column, order] : std::initializer_list<std::tuple<const char*, int, Qt::SortOrder>>{
           {"resort-name-asc", 0, Qt::AscendingOrder},
           {"resort-name-desc", 0, Qt::DescendingOrder},
           {"resort-percent-desc", 1, Qt::DescendingOrder},
           {"resort-percent-asc", 1, Qt::AscendingOrder},
           {"resort-size-desc", 2, Qt::DescendingOrder},
           {"resort-size-asc", 2, Qt::AscendingOrder},
           {"resort-modified-desc", 3, Qt::DescendingOrder},
           {"resort-modified-asc", 3, Qt::AscendingOrder},
           {"resort-attributes-asc", 4, Qt::AscendingOrder},
           {"resort-attributes-desc", 4, Qt::DescendingOrder}})
    bench.RunResort(label, column, order);

  // What a File Name sort adds to the peak.
  bench.SetOrder(2, Qt::DescendingOrder, false);
  const long sortBase = StatusKiB("VmRSS");
  ResetPeakRss();
  bench.SetOrder(0, Qt::AscendingOrder, false);
  const long sortPeak = StatusKiB("VmHWM");

  bench.RunBuild({"cap-100000", {}, false, 4});
  bench.RunBuild({"search-plain", plain, false, 0});
  bench.RunBuild({"search-nowhere", nowhere, false, 0});
  bench.RunBuild({"search-jpg-names", QStringLiteral("*.jpg"), true, 0});

  QJsonObject memory{{"rows", rows},
                     {"rss_before_kib", double(before)},
                     {"rss_listed_kib", double(listed)},
                     {"bytes_per_listed_file", rows ? (listed - before) * 1024.0 / rows : 0.0},
                     {"name_sort_added_peak_kib", double(sortPeak - sortBase)}};
  QFile file(QDir(args[2]).filePath(QStringLiteral("memory.json")));
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(QJsonDocument(memory).toJson());
  std::printf("   %d rows: %.1f bytes per listed file; a File Name sort adds %.1f MiB to the peak\n", rows,
              memory["bytes_per_listed_file"].toDouble(), (sortPeak - sortBase) / 1024.0);
  probe.FileView().StopFileListBuild();
  return 0;
}
