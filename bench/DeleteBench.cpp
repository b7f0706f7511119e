// Deleting for good, timed (bench/run.sh, section R):
//   delete_bench DIR            removes DIR as the delete actions do, without a window, for
//                               timing against rm -rf; exit status 0 when DIR is gone
//   delete_bench --window ROOT  scans ROOT in the real window (offscreen), deletes its
//                               subfolder delete-tree with "Delete (No undelete possible)" and
//                               prints what taking the deletion in cost the window (the marks,
//                               the refresh of the totals, the repaint) against the scan
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DeleteItems.h"

#ifdef TARVELO_WINDOW_BENCH
#include "LocalPath.h"
#include "WindowProbe.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#endif

using namespace tarvelo;

namespace {

int DeleteFolder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  TDeleteRun run;
  run.Root = path;  // the folder is its own scan root, reached from its parent
  run.Paths = {path};
  RunDelete(run);
  for (const TRemoveFailure& f : run.Failures) std::fprintf(stderr, "%s: %s\n", f.Path.c_str(), f.Reason.c_str());
  return run.Outcomes.size() == 1 && run.Outcomes[0] == TDeleteOutcome::Gone ? 0 : 1;
}

#ifdef TARVELO_WINDOW_BENCH
using TClock = std::chrono::steady_clock;

double Seconds(TClock::duration d) { return std::chrono::duration<double>(d).count(); }

int DeleteInWindow(int argc, char** argv, const QString& root) {
  // The window writes the file managers' entries and its settings: into a folder of its own.
  QTemporaryDir home;
  ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  ::setenv("XDG_DATA_HOME", home.filePath(QStringLiteral("share")).toLocal8Bit().constData(), 1);
  ::setenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  TClock::time_point deleted{};
  TStartupContext context;
  context.CmdLine = TCmdLine({QStringLiteral("delete_bench"), root});
  context.IniFileName = home.filePath(QStringLiteral("tarvelo.ini"));
  context.IsRunningAsAdmin = [](bool) { return true; };
  context.MessageHook = [](const TMessage&) { return QMessageBox::Yes; };
  context.Deletion.DeletionDone = [&] { deleted = TClock::now(); };
  TfrmTarveloMain shown(context);
  const TWindowProbe window(shown);
  const TClock::time_point scanStart = TClock::now();
  shown.show();
  if (!QTest::qWaitFor([&] { return window.Scanner().Ready() && !window.Scanner().ScanRunning(); }, 600000)) {
    std::fprintf(stderr, "the scan of %s did not finish\n", qPrintable(root));
    return 1;
  }
  const double scan = Seconds(TClock::now() - scanStart);
  // Without the change notifications, which would mark the entries while the deletion runs:
  // the marks are then all the action's own.
  window.shNotify()->Stop();

  // The delete-tree row, selected.
  const QModelIndex top = window.TreeModel()->RootIndex();
  QModelIndex tree;
  for (int row = 0; row < window.TreeModel()->rowCount(top); ++row)
    if (window.TreeModel()->index(row, 0, top).data().toString() == QLatin1String("delete-tree"))
      tree = window.TreeModel()->index(row, 0, top);
  if (!tree.isValid()) {
    std::fprintf(stderr, "%s has no folder delete-tree\n", qPrintable(root));
    return 1;
  }
  window.vst()->selectionModel()->select(tree, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  window.Actions()->actDeleteNoRecycle->trigger();
  const TClock::time_point marked = TClock::now();
  window.timRefreshTree()->stop();
  window.Live().timRefreshTreeTimer();
  const TClock::time_point refreshed = TClock::now();
  window.vst()->viewport()->repaint();
  const TClock::time_point painted = TClock::now();
  if (deleted == TClock::time_point{} ||
      !window.TreeModel()->Nodes().Entry(window.TreeModel()->NodeOf(tree))->Deleted) {
    std::fprintf(stderr, "delete-tree was not deleted\n");
    return 1;
  }
  const double marks = Seconds(marked - deleted), refresh = Seconds(refreshed - marked),
               repaint = Seconds(painted - refreshed), total = marks + refresh + repaint;
  std::printf("entries %zu; scan %.3f s; marks %.4f s, refresh %.4f s, repaint %.4f s: %.4f s = 1/%.0f of the scan\n",
              window.Scanner().Engine()->Entries.size(), scan, marks, refresh, repaint, total, scan / total);
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--window" && argv[2][0] == '/') {
#ifdef TARVELO_WINDOW_BENCH
    return DeleteInWindow(argc, argv, PathText(argv[2]));
#else
    // The window's libraries would count in the memory of a plain deletion: they live in a
    // program of their own, beside this one.
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string window = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
    window = window.substr(0, window.rfind('/') + 1) + "delete_bench_window";
    ::execv(window.c_str(), argv);
    std::fprintf(stderr, "%s: %s (it is built with the GUI)\n", window.c_str(), std::strerror(errno));
    return 2;
#endif
  }
  if (argc != 2 || argv[1][0] != '/') {
    std::fprintf(stderr, "usage: %s /ABSOLUTE/DIR | --window /ABSOLUTE/ROOT\n", argv[0]);
    return 2;
  }
  return DeleteFolder(argv[1]);
}
