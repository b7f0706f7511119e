// Live updates through the real window: a folder scanned, then files deleted, renamed, moved
// to the trash or removed with their folder on disk (inotify and fanotify, on the local disk
// and on tmpfs), events injected for the cases the kernel does not make on request, a storm of
// deletions and lost events, a new scan while events wait, the user's watch limit, an NTFS
// volume mounted with ntfs-3g, and a dump scan that follows nothing.
#include "FormatSize.h"
#include "LiveMarks.h"
#include "ScanFixture.h"
#include "SourceKind.h"
#include "TextConv.h"
#include "Trash.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using namespace tarvelo;
namespace fs = std::filesystem;

namespace {

bool FanotifyWorks() {
  const int fd = fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_UNLIMITED_QUEUE, O_RDONLY);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

fs::path Fs(const QString& path) { return fs::path(PathBytes(path)); }

void MakeFiles(const QString& root, const std::vector<std::pair<QString, qint64>>& files) {
  for (const auto& [relative, size] : files) MakeFile(root, relative, size);
}

// Pictures for people to look at, under the build folder; nothing about their pixels is asserted.
bool SaveShot(TfrmTarveloMain& window, const char* name) {
  const QString folder = QStringLiteral(TARVELO_SCREENSHOT_DIR);
  QDir().mkpath(folder);
  QTest::qWait(150);  // past the throttled repaint of the marks
  return window.grab().save(QDir(folder).filePath(QLatin1String(name)));
}

void ShowForShot(TfrmTarveloMain& window) {
  window.resize(1280, 800);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) qWarning("window not exposed");
}

// Expands the rows whose Folder text starts with each of the names, one below the other.
void ExpandPath(const TWindowProbe& window, const QStringList& names) {
  QModelIndex at = window.TreeModel()->RootIndex();
  for (const QString& name : names) {
    for (int row = 0; row < window.TreeModel()->rowCount(at); ++row) {
      const QModelIndex child = window.TreeModel()->index(row, 0, at);
      if (child.data().toString().startsWith(name)) {
        at = child;
        break;
      }
    }
    window.vst()->expand(at);
  }
}

// Waits for what another thread or the kernel brings about: at most 20 s, and once a wait of
// this program has run out (a lost event makes every later one run out as well) at most 1 s,
// so that the program fails in seconds rather than in minutes of waits that end the same way.
bool WaitRanOut = false;
QByteArray WaitFailure;  // why the last wait that ran out did

bool WaitUntil(const std::function<bool()>& done, const char* what) {
  const int bound = WaitRanOut ? 1000 : 20000;
  if (QTest::qWaitFor(done, bound)) return true;
  WaitRanOut = true;
  WaitFailure = QByteArray("waited ") + QByteArray::number(bound / 1000) + " s for " + what + " (an event was lost?)";
  return false;
}

size_t OpenDescriptors() {
  return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A window that has scanned one folder with its change notifications set up.
class TLiveWindow {
public:
  TLiveWindow(TWindowFixture& fixture, const QString& folder, TNotifyOptions options = {}) : Root(folder) {
    TStartupContext context = fixture.Context();
    context.Scan.PickFolder = [folder](QWidget*, const QString&) { return folder; };
    context.LiveUpdates = options;
    Window = fixture.Make(context);
    Started = std::make_unique<QSignalSpy>(Window.shNotify(), &TChangeNotifications::Started);
    ClickScan(*Window, ItemIndex(*Window, QStringLiteral("<Select Directory...>")));
  }
  // Waits for the scan and for the notifications to be in place.
  bool Ready() {
    return WaitUntil([&] { return !Window.Scanner().ScanRunning(); }, "the scan's end") &&
           WaitUntil([&] { return Started->count() > 0; }, "the notifications' start");
  }

  TFileEntry* Entry(const QString& relative) {
    const uint32_t node = Node(relative);
    return node == TFolderModel::NoNode ? nullptr : Window.TreeModel()->Nodes().Entry(node);
  }
  uint32_t Node(const QString& relative) {
    return Window.Live().FindNodeByPath(relative.isEmpty() ? Root : Root + QLatin1Char('/') + relative);
  }
  bool Marked(const QString& relative) {
    const TFileEntry* e = Entry(relative);
    return e && e->Deleted;
  }
  // Waits until every path is marked and the refresh after the last mark has run.
  bool WaitRefreshed(const QStringList& marked) {
    const bool done = WaitUntil(
        [&] {
          for (const QString& m : marked)
            if (!Marked(m)) return false;
          return Window.Live().Figures().Refreshes > 0 && !Window.timRefreshTree()->isActive();
        },
        "the marks and the refresh after them");
    if (!done) {
      QStringList unmarked;
      for (const QString& m : marked)
        if (!Marked(m)) unmarked << m;
      WaitFailure += "; " + QByteArray::number(Window.Live().Figures().Refreshes) +
                     " refreshes, not marked: " + unmarked.join(QStringLiteral(", ")).left(500).toUtf8();
    }
    return done;
  }
  size_t MarkedEntries() const {
    return size_t(std::count_if(Window.Scanner().Engine()->Entries.begin(), Window.Scanner().Engine()->Entries.end(),
                                [](const TFileEntry* e) { return e->Deleted != 0; }));
  }

  QString Root;
  TTestWindow Window;
  std::unique_ptr<QSignalSpy> Started;
};

// The folders' totals of a fresh scan of root, by full path.
std::map<std::u16string, std::tuple<uint64_t, uint32_t, uint32_t>> RescanTotals(const QString& root) {
  auto engine = CreateEngine(PathBytes(root), TSourceKind::Folder);
  engine->Scan();
  engine->ComputeTotals(false);
  std::map<std::u16string, std::tuple<uint64_t, uint32_t, uint32_t>> totals;
  for (const TFileEntry* e : engine->Entries)
    if (e->IsFolder()) totals[engine->FullPath(e)] = {e->TotalSize(), e->TotalFiles(), e->TotalFolders()};
  return totals;
}

// Every folder still shown must have the totals that a rescan finds for it.
QString CompareWithRescan(const TWindowProbe& window, const QString& root) {
  const auto rescan = RescanTotals(root);
  for (const TFileEntry* e : window.Scanner().Engine()->Entries) {
    if (!e->IsFolder() || e->Deleted) continue;
    const std::u16string path = window.Scanner().Engine()->FullPath(e);
    const auto it = rescan.find(path);
    if (it == rescan.end()) return QStringLiteral("not found again: ") + QString::fromStdU16String(path);
    if (it->second != std::make_tuple(e->TotalSize(), e->TotalFiles(), e->TotalFolders()))
      return QStringLiteral("%1: %2 bytes %3 files, rescan %4 bytes %5 files")
          .arg(QString::fromStdU16String(path))
          .arg(e->TotalSize())
          .arg(e->TotalFiles())
          .arg(std::get<0>(it->second))
          .arg(std::get<1>(it->second));
  }
  return {};
}

// One deletion scenario in a folder of its own below the scanned root.
struct TLiveCase {
  const char* Name;
  std::vector<std::pair<QString, qint64>> Files;
  std::function<void(const QString& root, const QString& trash)> Act;
  QStringList Marked;
  QString Folder;  // whose totals are checked afterwards
  uint64_t FolderSize;
  uint32_t FolderFiles;
};

const std::vector<TLiveCase>& LiveCases() {
  static const std::vector<TLiveCase> cases = {
      {"outside the root",
       {},
       [](const QString& root, const QString&) { fs::remove(Fs(root + "/../outside.txt")); },
       {},
       "",
       0,
       0},
      {"one of three files",
       {{"three/a", 100}, {"three/b", 200}, {"three/c", 300}},
       [](const QString& root, const QString&) { fs::remove(Fs(root + "/three/b")); },
       {"three/b"},
       "three",
       400,
       2},
      {"one of four files: the group shrinks to three",
       {{"four/w", 10}, {"four/x", 20}, {"four/y", 30}, {"four/z", 40}},
       [](const QString& root, const QString&) { fs::remove(Fs(root + "/four/x")); },
       {"four/x"},
       "four",
       80,
       3},
      {"a folder with everything in it",
       {{"big/f", 500}, {"big/sub/s1", 1000}, {"big/sub/deeper/s2", 2000}},
       [](const QString& root, const QString&) { fs::remove_all(Fs(root + "/big/sub")); },
       {"big/sub", "big/sub/s1", "big/sub/deeper", "big/sub/deeper/s2"},
       "big",
       500,
       1},
      {"moved to the trash",
       {{"trash/c.txt", 300}, {"trash/keep", 1}},
       [](const QString& root, const QString& trash) {
         // The program's own Delete (to Trash) where the home folder's trash takes it; on
         // another file system the move a desktop trash makes there.
         std::string reason;
         if (trash.isEmpty())
           QCOMPARE(MoveToTrash(PathBytes(root), PathBytes(root + "/trash/c.txt"), reason), TTrashOutcome::Trashed);
         else fs::rename(Fs(root + "/trash/c.txt"), Fs(trash + "/c.txt"));
       },
       {"trash/c.txt"},
       "trash",
       1,
       1},
      {"renamed inside the tree",
       {{"rename/a", 100}, {"rename/k", 1}},
       [](const QString& root, const QString&) { fs::rename(Fs(root + "/rename/a"), Fs(root + "/rename/a2")); },
       {"rename/a"},
       "rename",
       1,
       1},
  };
  return cases;
}

}  // namespace

class LiveUpdatesTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Home;

  void RealStreamBases(bool fanotify) {
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("fanotify");
    QTest::newRow(fanotify ? "fanotify, local disk" : "inotify, local disk") << QString() << fanotify;
    if (QDir("/dev/shm").exists())
      QTest::newRow(fanotify ? "fanotify, tmpfs" : "inotify, tmpfs") << QStringLiteral("/dev/shm") << fanotify;
  }
  std::unique_ptr<QTemporaryDir> Base(const QString& base) {
    return std::make_unique<QTemporaryDir>(base.isEmpty() ? Home.filePath("tree-XXXXXX")
                                                          : base + "/tarvelo-live-XXXXXX");
  }

private slots:
  void initTestCase() {
    // The trash and the settings of this run stay in its own folder.
    qputenv("HOME", Home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", Home.filePath(".local/share").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Home.filePath(".config").toLocal8Bit());
  }

  void DeletionsOnDisk_data() {
    RealStreamBases(false);
    RealStreamBases(true);
  }
  void DeletionsOnDisk() {
    QFETCH(QString, base);
    QFETCH(bool, fanotify);
    if (fanotify && !FanotifyWorks()) QSKIP("fanotify_init refused here (it needs CAP_SYS_ADMIN)");
    auto dir = Base(base);
    const QString root = dir->filePath("root");
    MakeFile(dir->path(), "outside.txt", 5);
    for (const TLiveCase& c : LiveCases()) MakeFiles(root, c.Files);
    // Enough untouched files that the marks are taken out of the totals one by one (with many
    // marks the refresh sums the table again: the storm and the root's removal go that way).
    for (int i = 0; i < 200; ++i) MakeFile(root, QStringLiteral("bulk/%1").arg(i), 0);
    TLiveWindow live(Fixture, root, {fanotify});
    QVERIFY2(live.Ready(), WaitFailure);
    const TNotifyStatus status = live.Window.shNotify()->Status();
    QCOMPARE(status.Fanotify, fanotify);
    QCOMPARE(status.Covered, status.Folders);

    // A trash as the desktop keeps it at the top of another file system than the home folder's.
    const QString trash = base.isEmpty() ? QString() : dir->filePath(QStringLiteral(".Trash-%1/files").arg(getuid()));
    if (!trash.isEmpty()) QDir().mkpath(trash);
    QStringList marked;
    uint64_t rootSize = 0;
    for (const TLiveCase& c : LiveCases()) {
      c.Act(root, trash);
      marked << c.Marked;
      rootSize += c.FolderSize;
    }
    QVERIFY2(live.WaitRefreshed(marked), WaitFailure);
    QCOMPARE(live.MarkedEntries(), size_t(marked.size()));
    for (const TLiveCase& c : LiveCases()) {
      if (c.Folder.isEmpty()) continue;
      const TFileEntry* folder = live.Entry(c.Folder);
      QVERIFY2(folder && !folder->Deleted, c.Name);
      QCOMPARE(folder->TotalSize(), c.FolderSize);
      QCOMPARE(folder->TotalFiles(), c.FolderFiles);
      // Marked rows stay, with no share of their parent.
      for (const QString& m : c.Marked) QCOMPARE(live.Window.TreeModel()->Share(live.Node(m)), 0.0);
    }
    QCOMPARE(live.Window.Scanner().Root()->TotalSize(), rootSize);
    QCOMPARE(live.Window.Scan().lblSpaceUsed->text(), live.Window->FormatSize(rootSize));
    const uint32_t group = live.Window.TreeModel()->Nodes().Parent(live.Node("four/x"));
    QVERIFY(live.Window.TreeModel()->Nodes().IsFileGroup(group));
    QCOMPARE(live.Window.TreeModel()->NameText(group), QStringLiteral("[3 Files in %1/four]").arg(root));
    // The row of files follows in its figures too, not only in its name.
    const TTreeModel& model = *live.Window.TreeModel();
    QCOMPARE(model.Nodes().Entry(group)->TotalSize(), uint64_t(80));
    QCOMPARE(model.CellText(group, colSize), model.CellText(live.Node("four"), colSize));
    QVERIFY(live.Window.Live().Figures().Refreshes <= 2);
  }

  void RootRemoved_data() {
    RealStreamBases(false);
    RealStreamBases(true);
  }
  void RootRemoved() {
    QFETCH(QString, base);
    QFETCH(bool, fanotify);
    if (fanotify && !FanotifyWorks()) QSKIP("fanotify_init refused here (it needs CAP_SYS_ADMIN)");
    auto dir = Base(base);
    const QString root = dir->filePath("root");
    MakeFiles(root, {{"a/x", 10}, {"a/y", 20}, {"b", 30}});
    TLiveWindow live(Fixture, root, {fanotify});
    QVERIFY2(live.Ready(), WaitFailure);
    fs::remove_all(Fs(root));
    QVERIFY2(live.WaitRefreshed({"", "a", "a/x", "b"}), WaitFailure);
    QCOMPARE(live.MarkedEntries(), live.Window.Scanner().Engine()->Entries.size());
    // Its row keeps what it held, struck out like the rest; the results hold nothing any more.
    QCOMPARE(live.Window.TreeModel()->CellText(0, colSize), live.Window->FormatSize(60));
    QCOMPARE(live.Window.Scan().lblSpaceUsed->text(), live.Window->FormatSize(0));
  }

  // A deleted folder reads as everything below it does: each row of the removed subtree keeps
  // the figures it had, struck out with no share, while the folders that remain shrink. Both
  // ways of a refresh: a few marks taken out one by one, or many summed in one pass.
  void DeletedSubtreeReadsTheSameThroughout_data() {
    QTest::addColumn<int>("bulk");  // untouched files beside it
    QTest::newRow("few marks") << 200;
    QTest::newRow("many marks") << 0;
  }
  void DeletedSubtreeReadsTheSameThroughout() {
    QFETCH(int, bulk);
    auto dir = Base({});
    const QString root = dir->filePath("root");
    MakeFiles(root, {{"keep/k", 10},
                     {"gone/a", 100},
                     {"gone/sub/b", 200},
                     {"gone/sub/c", 300},
                     {"gone/sub/d", 400},
                     {"gone/sub/e", 500},
                     {"gone/sub/deeper/f", 600}});
    for (int i = 0; i < bulk; ++i) MakeFile(root, QStringLiteral("bulk/%1").arg(i), 0);
    TLiveWindow live(Fixture, root, {false});
    QVERIFY2(live.Ready(), WaitFailure);
    const TTreeModel& model = *live.Window.TreeModel();
    const TFolderModel& nodes = model.Nodes();
    // The rows of the subtree (the file group of gone/sub among them) and their figures.
    std::vector<uint32_t> removed{live.Node("gone")};
    for (size_t i = 0; i < removed.size(); ++i)
      for (uint32_t row = 0; row < nodes.ChildCount(removed[i]); ++row) removed.push_back(nodes.Child(removed[i], row));
    QCOMPARE(removed.size(), size_t(10));
    const auto figures = [&](uint32_t node) {
      QStringList texts;
      for (const int column : {colSize, colFiles, colFolders, colItems}) texts << model.CellText(node, column);
      return texts;
    };
    std::vector<QStringList> before;
    for (const uint32_t node : removed) before.push_back(figures(node));
    QCOMPARE(before.front(), (QStringList{live.Window->FormatSize(2100), "6", "2", "8"}));

    fs::remove_all(Fs(root + "/gone"));
    QVERIFY2(live.WaitRefreshed({"gone", "gone/a", "gone/sub", "gone/sub/b", "gone/sub/deeper/f"}), WaitFailure);
    for (size_t i = 0; i < removed.size(); ++i) {
      const QString name = model.NameText(removed[i]);
      QVERIFY2(nodes.Entry(removed[i])->Deleted, qPrintable(name));
      QCOMPARE(figures(removed[i]), before[i]);
      QCOMPARE(model.CellText(removed[i], colPercent), FormatPercent(0));
    }
    QCOMPARE(model.CellText(0, colSize), live.Window->FormatSize(10));
    QCOMPARE(model.CellText(0, colItems), QString::number(2 + bulk + (bulk ? 1 : 0)));
    QCOMPARE(model.CellText(live.Node("keep"), colPercent), FormatPercent(100));
    QCOMPARE(live.Window.Live().Figures().Refreshes, uint64_t(1));
  }

  // A drive's root shows the volume's used space: after a refresh as the system reports it
  // then, not the sum of the files that remain (which would "free" what no file accounts for).
  void DriveRootShowsTheVolumesUsedSpace() {
    auto dir = Base({});
    const QString mount = dir->filePath("drive");
    MakeFiles(mount, {{"a", 100}, {"b/c", 30}});
    TStartupContext context = Fixture.Context();
    context.Drives = {{mount, "/dev/sdz1", "ext4", "Data", TDriveKind::dkFixed, DriveValueEnumerate}};
    uint64_t free = 400;
    context.Scan.DiskSpace = [&free](const QString&) { return TDiskSpace{10000, free}; };
    context.LiveUpdates.UseFanotify = false;
    auto window = Fixture.Make(context);
    QSignalSpy started(window.shNotify(), &TChangeNotifications::Started);
    ClickScan(*window, 0);
    QVERIFY2(WaitUntil([&] { return !window.Scanner().ScanRunning(); }, "the scan's end") &&
                 WaitUntil([&] { return started.count() > 0; }, "the notifications' start"),
             WaitFailure);
    QCOMPARE(window.Scanner().Root()->TotalSize(), uint64_t(9600));
    free = 450;
    fs::remove(Fs(mount + "/a"));
    const auto refreshed = [&] {
      return window.Live().Figures().Refreshes > 0 && !window.timRefreshTree()->isActive();
    };
    QVERIFY2(WaitUntil(refreshed, "the refresh"), WaitFailure);
    QCOMPARE(window.Scanner().Root()->TotalSize(), uint64_t(9550));
    QCOMPARE(window.Scan().lblSpaceUsed->text(), window->FormatSize(9550));
  }

  // Events made up for what the kernel does not do on request, handled by the window as real
  // ones: only what is gone is marked, and every name finds its own node.
  void InjectedEvents_data() {
    QTest::addColumn<QString>("path");        // of the event, below the root
    QTest::addColumn<QString>("change");      // made on disk first: remove, recreate, file-for-folder
    QTest::addColumn<QStringList>("marked");  // afterwards, of the paths below
    QTest::newRow("a path that exists again") << "again"
                                              << "recreate" << QStringList{};
    QTest::newRow("a folder replaced by a file") << "dir"
                                                 << "file-for-folder" << QStringList{"dir", "dir/f"};
    QTest::newRow("a live link") << "link"
                                 << "" << QStringList{};
    QTest::newRow("names differing in case") << "case/report.txt"
                                             << "remove" << QStringList{"case/report.txt"};
    QTest::newRow("a folder named like its parent") << "src/src/x"
                                                    << "remove" << QStringList{"src/src/x"};
    QTest::newRow("a file in a group") << "src/x"
                                       << "remove" << QStringList{"src/x"};
    QTest::newRow("outside the root") << "../root-sibling"
                                      << "" << QStringList{};
  }
  void InjectedEvents() {
    QFETCH(QString, path);
    QFETCH(QString, change);
    QFETCH(QStringList, marked);
    auto dir = Base({});
    const QString root = dir->filePath("root");
    MakeFiles(root, {{"again", 1},
                     {"dir/f", 2},
                     {"case/Report.txt", 3},
                     {"case/report.txt", 4},
                     {"src/a", 5},
                     {"src/b", 5},
                     {"src/c", 5},
                     {"src/x", 5},
                     {"src/src/x", 6}});
    fs::create_symlink("again", Fs(root + "/link"));
    MakeFile(dir->path(), "root-sibling", 1);
    TLiveWindow live(Fixture, root, {false});
    QVERIFY2(live.Ready(), WaitFailure);
    live.Window.shNotify()->Stop();  // only the injected event counts
    const fs::path target = Fs(root + "/" + path);
    if (change == "remove" || change == "recreate") fs::remove(target);
    if (change == "recreate") std::ofstream(target) << "new";
    if (change == "file-for-folder") {
      fs::remove_all(target);
      std::ofstream(target) << "now a file";
    }
    const uint64_t handled = live.Window.Live().Figures().Events;
    live.Window.shNotify()->Core().Inject({{ChangeItemDeleted, (root + "/" + path).toStdU16String()}});
    // Handled, and the checker's answer taken in.
    QVERIFY2(
        WaitUntil([&] { return live.Window.Live().Figures().Events > handled && live.Window.LiveChecker().Idle(); },
                  "the event and the checker's answer"),
        WaitFailure);
    QStringList got;
    for (const QString p :
         {"again", "dir", "dir/f", "link", "case/Report.txt", "case/report.txt", "src/x", "src/src/x"})
      if (live.Marked(p)) got << p;
    QCOMPARE(got, marked);
    QCOMPARE(live.Window.timRefreshTree()->isActive(), !marked.isEmpty());
  }

  // More deletions than the kernel's queue holds: every one is marked, and the totals are
  // those of a rescan. On tmpfs where there is one: deletions are fastest there.
  void Storm_data() {
    QTest::addColumn<bool>("fanotify");
    QTest::newRow("inotify") << false;
    QTest::newRow("fanotify") << true;
  }
  void Storm() {
    QFETCH(bool, fanotify);
    if (fanotify && !FanotifyWorks()) QSKIP("fanotify_init refused here (it needs CAP_SYS_ADMIN)");
    auto dir = Base(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QString());
    const QString root = dir->filePath("root");
    for (int folder = 0; folder < 3; ++folder) {
      const std::string path = PathBytes(root) + "/storm/f" + std::to_string(folder);
      fs::create_directories(path);
      for (int i = 0; i < 10000; ++i) {
        const int fd = ::open((path + "/" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0 && ::ftruncate(fd, 1 + i % 7) == 0);
        ::close(fd);
      }
    }
    MakeFiles(root, {{"stay", 1}});
    TLiveWindow live(Fixture, root, {fanotify});
    QVERIFY2(live.Ready(), WaitFailure);
    fs::remove_all(Fs(root + "/storm"));
    QVERIFY2(live.WaitRefreshed({"storm", "storm/f0", "storm/f2/9999"}), WaitFailure);
    QCOMPARE(live.MarkedEntries(), size_t(30004));
    QCOMPARE(CompareWithRescan(*live.Window, root), QString());
  }

  // Events lost (the kernel's queue overflowed): the sweep of every folder finds what they said.
  void LostEventsAreSwept() {
    auto dir = Base({});
    const QString root = dir->filePath("root");
    MakeFiles(root, {{"later/a", 10},
                     {"later/b", 20},
                     {"later/sub/c", 30},
                     {"later/d", 40},
                     {"later/e", 50},
                     {"deep/er/still/f", 60},
                     {"stay", 1}});
    TLiveWindow live(Fixture, root, {false});
    QVERIFY2(live.Ready(), WaitFailure);
    live.Window.shNotify()->Stop();  // nothing reports the deletions below
    fs::remove(Fs(root + "/later/b"));
    fs::remove_all(Fs(root + "/later/sub"));
    fs::remove(Fs(root + "/deep/er/still/f"));
    live.Window.shNotify()->Core().Inject({{ChangeFolderUpdated | ChangeAllFolders, root.toStdU16String()}});
    QVERIFY2(live.WaitRefreshed({"later/b", "later/sub", "later/sub/c", "deep/er/still/f"}), WaitFailure);
    QCOMPARE(live.MarkedEntries(), size_t(4));
    QCOMPARE(CompareWithRescan(*live.Window, root), QString());
  }

  // A new scan drops what waits: the refresh and the events of the old results never run on
  // the new ones (the sanitizer build watches for any use of the old table).
  void NewScanWhileEventsWait() {
    auto dir = Base({});
    const QString root = dir->filePath("root");
    MakeFiles(root, {{"a", 1}, {"b", 2}, {"c/d", 3}});
    TLiveWindow live(Fixture, root, {false});
    QVERIFY2(live.Ready(), WaitFailure);
    fs::remove(Fs(root + "/a"));
    QVERIFY2(WaitUntil([&] { return live.Marked("a"); }, "the mark of a"), WaitFailure);
    QVERIFY(live.Window.timRefreshTree()->isActive());
    live.Window.shNotify()->Core().Inject({{ChangeItemDeleted, (root + "/b").toStdU16String()},
                                           {ChangeFolderUpdated | ChangeAllFolders, root.toStdU16String()}});
    live.Window.Actions()->actScan->trigger();  // F5: the same folder again
    QVERIFY(!live.Window.timRefreshTree()->isActive());
    QVERIFY(!live.Window.shNotify()->Active());
    QVERIFY2(WaitUntil([&] { return !live.Window.Scanner().ScanRunning(); }, "the new scan's end"), WaitFailure);
    QCOMPARE(live.Window.Live().Figures().Refreshes, uint64_t(0));
    QVERIFY(!live.Entry("a"));
    QVERIFY(!live.Marked("b"));
    QCOMPARE(live.Window.Scanner().Root()->TotalSize(), uint64_t(5));
  }

  // Run by ctest inside a user namespace whose watch limit is 100 (see CMakeLists.txt).
  void WatchLimit() {
    if (qEnvironmentVariableIsEmpty("TARVELO_WATCH_LIMIT"))
      QSKIP("runs only inside a user namespace with a watch limit");
    auto dir = Base({});
    const QString root = dir->filePath("root");
    for (int a = 0; a < 10; ++a)
      for (int b = 0; b < 29; ++b)
        QDir().mkpath(QStringLiteral("%1/a%2/b%3").arg(root).arg(a).arg(b, 2, 10, QLatin1Char('0')));
    // Watched, breadth first in the tree's order (by size, equal sizes in reverse name order):
    // the root, the ten a, the 29 folders of a0 (the only one with a size) and ten of a9.
    MakeFiles(root, {{"a0/b05/watched.txt", 10}, {"a5/b11/unwatched.txt", 0}, {"a0/b05/other", 1}});
    TLiveWindow live(Fixture, root);
    QVERIFY2(live.Ready(), WaitFailure);
    QVERIFY2(
        live.Window.Scan().lblStatus->text().endsWith("; live updates cover 50 of 301 folders (inotify watch limit)"),
        qPrintable(live.Window.Scan().lblStatus->text()));
    fs::remove(Fs(root + "/a5/b11/unwatched.txt"));  // its folder has no watch: not seen
    fs::remove(Fs(root + "/a0/b05/watched.txt"));
    fs::remove_all(Fs(root + "/a5/b10"));  // no watch of its own, seen by its parent
    QVERIFY2(live.WaitRefreshed({"a0/b05/watched.txt", "a5/b10"}), WaitFailure);
    QVERIFY(!live.Marked("a5/b11/unwatched.txt"));
    QCOMPARE(live.Window.Scan().lblStatus->text().count("live updates"), 1);
    QVERIFY(live.Window.Scan().lblStatus->IsElided());  // the whole text is its tooltip
    ShowForShot(*live.Window);
    ExpandPath(*live.Window, {"a5"});
    QVERIFY(SaveShot(*live.Window, "live-watch-limit.png"));
  }

  // The tree before and after a folder and a file were deleted on disk.
  void Screenshots() {
    auto dir = Base({});
    const QString root = dir->filePath("Projects");
    MakeFiles(root, {{"video/holiday.mkv", 700'000'000},
                     {"video/clips/a.mp4", 90'000'000},
                     {"video/clips/b.mp4", 60'000'000},
                     {"photos/2023/img1.jpg", 3'000'000},
                     {"photos/2023/img2.jpg", 2'500'000},
                     {"photos/2023/img3.jpg", 2'000'000},
                     {"photos/2023/img4.png", 1'000'000},
                     {"photos/2022/old.jpg", 1'500'000},
                     {"notes.txt", 4'000},
                     {"README", 1'000},
                     {"todo.txt", 200}});
    TLiveWindow live(Fixture, root);
    QVERIFY2(live.Ready(), WaitFailure);
    ShowForShot(*live.Window);
    ExpandPath(*live.Window, {"video", "clips"});
    ExpandPath(*live.Window, {"photos", "2023", "["});
    ExpandPath(*live.Window, {"photos", "2022"});
    QVERIFY(SaveShot(*live.Window, "live-before-delete.png"));
    fs::remove_all(Fs(root + "/video/clips"));
    fs::remove(Fs(root + "/photos/2023/img2.jpg"));
    QVERIFY2(live.WaitRefreshed({"video/clips", "video/clips/a.mp4", "photos/2023/img2.jpg"}), WaitFailure);
    QVERIFY(SaveShot(*live.Window, "live-after-delete.png"));
  }

  // An NTFS volume mounted with ntfs-3g and read through its MFT: its mount refuses whole-file
  // system marks, so inotify follows it; a file deleted through the mount is marked.
  void MountedNtfsVolume() {
    if (geteuid() != 0 || !QFile::exists("/dev/fuse") || QStandardPaths::findExecutable("ntfs-3g").isEmpty())
      QSKIP("needs root, /dev/fuse and ntfs-3g");
    QTemporaryDir work;
    const QString image = work.filePath("volume.img");
    const QString point = work.filePath("mnt");
    QVERIFY(QFile::copy(NtfsFixture("basic.img"), image));
    QDir().mkpath(point);
    QVERIFY(QProcess::execute("ntfs-3g", {image, point}) == 0);
    struct TUnmount {
      QString Point;
      ~TUnmount() { QProcess::execute("umount", {Point}); }
    } unmount{point};
    TStartupContext context = Fixture.Context();
    context.Drives = {{point, image, "NTFS", "Fixture", TDriveKind::dkFixed, DriveValueMft}};
    context.Scan.CanReadVolume = [](const TDriveItem&) { return true; };
    auto window = Fixture.Make(context);
    QSignalSpy started(window.shNotify(), &TChangeNotifications::Started);
    ClickScan(*window, 0);
    QVERIFY2(WaitUntil([&] { return !window.Scanner().ScanRunning(); }, "the scan's end"), WaitFailure);
    QVERIFY(window.Scan().lblStatus->text().startsWith("Scan complete in "));
    QVERIFY2(WaitUntil([&] { return started.count() > 0; }, "the notifications' start"), WaitFailure);
    const TNotifyStatus status = window.shNotify()->Status();
    QVERIFY(status.Inotify && !status.Fanotify);
    QVERIFY(fs::remove(Fs(point + "/case/abc")));
    const auto marked = [&](const char* relative) {
      const uint32_t node = window.Live().FindNodeByPath(point + "/" + relative);
      return node != TFolderModel::NoNode && window.TreeModel()->Nodes().Entry(node)->Deleted;
    };
    QVERIFY2(WaitUntil([&] { return marked("case/abc"); }, "the mark of case/abc"), WaitFailure);
    QVERIFY(!marked("case/ABC"));
  }

  // A dump names no file of this machine: nothing is followed, no descriptor stays open.
  void DumpScanFollowsNothing() {
    TStartupContext context = Fixture.Context();
    context.Scan.OpenDumpFile = [](QWidget*) { return NtfsFixture("basic.mft"); };
    auto window = Fixture.Make(context);
    const size_t before = OpenDescriptors();
    ClickScan(*window, ItemIndex(*window, "<MFT file>"));
    QVERIFY2(WaitUntil([&] { return !window.Scanner().ScanRunning(); }, "the scan's end"), WaitFailure);
    QVERIFY(window.Scanner().Ready());
    QVERIFY(!window.shNotify()->Active());
    QCOMPARE(OpenDescriptors(), before);
  }
};

QTEST_MAIN(LiveUpdatesTest)
#include "LiveUpdatesTest.moc"
