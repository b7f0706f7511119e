// Figures a user can believe, through the real window on real trees: no share above 100 % when
// a drive's root shows less than was found below it (sparse files, hard links), and folders
// whose contents are missing (a cancel came first, or they could not be read) marked as gaps,
// with their count in the status line.
#include "FormatSize.h"
#include "ScanFixture.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tarvelo;
namespace fs = std::filesystem;

namespace {

constexpr long TmpfsMagic = 0x01021994;
constexpr qint64 TenGiB = qint64(10) << 30;

using TFiles = QList<QPair<QString, qint64>>;
using TLinks = QList<QPair<QString, QString>>;   // link, then the file it names
using TShares = QList<QPair<QString, QString>>;  // a top-level folder's name and its share text

// A folder on tmpfs for this test: the temporary folder when it is on one, else a tmpfs mounted
// on target (root only); empty when neither can be had.
QString TmpfsFolder(const QString& target, bool& mounted) {
  mounted = false;
  QDir().mkpath(target);
  struct statfs info {};
  if (::statfs(PathBytes(target).c_str(), &info) == 0 && info.f_type == TmpfsMagic) return target;
  if (::geteuid() != 0 || ::mount("tarvelo-test", PathBytes(target).c_str(), "tmpfs", 0, "size=16m") != 0) return {};
  mounted = true;
  return target;
}

// A file of size bytes under folder: written when small, sparse when large.
void WriteFile(const QString& folder, const QString& relative, qint64 size) {
  MakeFile(folder, relative, size <= (1 << 20) ? 0 : size);
  if (size > (1 << 20)) return;
  QFile file(folder + QLatin1Char('/') + relative);
  if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(size, 'x'));
}

// Every node's share, the root's children's added up, in percent.
struct TShareSums {
  double Largest = 0;
  double OfRootChildren = 0;
};

TShareSums SharesOf(const TTreeModel& model) {
  TShareSums sums;
  const TFolderModel& nodes = model.Nodes();
  for (uint32_t node = 0; node < nodes.Count(); ++node) {
    sums.Largest = std::max(sums.Largest, model.Share(node));
    if (nodes.Parent(node) == 0) sums.OfRootChildren += model.Share(node);
  }
  return sums;
}

QModelIndex ChildNamed(const TTreeModel& model, const QModelIndex& parent, const QString& name) {
  for (int row = 0; row < model.rowCount(parent); ++row)
    if (model.index(row, 0, parent).data().toString() == name) return model.index(row, 0, parent);
  return {};
}

// Gives the calling thread the rights of the user nobody, when it is root's: root passes over
// permissions. Raw calls: the C library's set*id would change every thread of the process.
// The folder scan's helper threads, started later from this one, inherit them.
bool DropThreadRights() {
  if (::geteuid() != 0) return true;
  return ::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setresgid, 65534, 65534, 65534) == 0 &&
         ::syscall(SYS_setresuid, 65534, 65534, 65534) == 0;
}

}  // namespace

class SharesAndMarksTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;

  TTestWindow ScanFolder(const QString& folder, TStartupContext context) {
    context.Scan.PickFolder = [folder](QWidget*, const QString&) { return folder; };
    auto window = Fixture.Make(context);
    ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
    if (!WaitForScan(*window)) qWarning("the scan did not end");
    return window;
  }

private slots:
  void NoShareExceedsAll_data() {
    QTest::addColumn<TFiles>("files");
    QTest::addColumn<TLinks>("links");
    QTest::addColumn<bool>("drive");       // scanned as a drive: its root shows the volume's used space
    QTest::addColumn<bool>("tmpfs");       // on a real tmpfs, whose own used space is asked
    QTest::addColumn<qulonglong>("used");  // the volume's used space the system reports
    QTest::addColumn<TShares>("shares");
    QTest::addColumn<QString>("largestFile");  // its "Percent of Drive"

    const TFiles sparse = {{"vm/disk.img", TenGiB}, {"docs/a", 3000}, {"docs/b", 1000}};
    const TShares sparseShares = {{"vm", "100.0 %"}, {"docs", "0.0 %"}};
    QTest::newRow("sparse file, a drive's used space below it")
        << sparse << TLinks{} << true << false << 4096ull << sparseShares << "100.0 %";
    QTest::newRow("sparse file on tmpfs") << sparse << TLinks{} << true << true << 0ull << sparseShares << "100.0 %";
    // Two names of one file of 1000 bytes: the volume holds it once.
    QTest::newRow("hard link on a drive") << TFiles{{"a/f", 1000}} << TLinks{{"b/f", "a/f"}} << true << false << 1200ull
                                          << TShares{{"a", "50.0 %"}, {"b", "50.0 %"}} << "50.0 %";
    QTest::newRow("hard link in a folder") << TFiles{{"a/f", 1000}} << TLinks{{"b/f", "a/f"}} << false << false << 0ull
                                           << TShares{{"a", "50.0 %"}, {"b", "50.0 %"}} << "50.0 %";
    // What no scanned file accounts for still counts: shares are of the used space then.
    QTest::newRow("drive using more than was found")
        << TFiles{{"a/f", 100}, {"b/g", 300}} << TLinks{} << true << false << 1000ull
        << TShares{{"b", "30.0 %"}, {"a", "10.0 %"}} << "30.0 %";
  }
  void NoShareExceedsAll() {
    QFETCH(TFiles, files);
    QFETCH(TLinks, links);
    QFETCH(bool, drive);
    QFETCH(bool, tmpfs);
    QFETCH(qulonglong, used);
    QFETCH(TShares, shares);
    QFETCH(QString, largestFile);
    QString folder = Work.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    bool mounted = false;
    if (tmpfs) {
      folder = TmpfsFolder(folder, mounted);
      if (folder.isEmpty()) QSKIP("needs a temporary folder on tmpfs, or root to mount one");
    }
    const auto unmount = qScopeGuard([&] {
      if (mounted) ::umount2(PathBytes(folder).c_str(), MNT_DETACH);
    });
    for (const auto& [path, size] : files) WriteFile(folder, path, size);
    for (const auto& [link, target] : links) {
      QDir().mkpath(QFileInfo(folder + '/' + link).path());
      QVERIFY(::link(PathBytes(folder + '/' + target).c_str(), PathBytes(folder + '/' + link).c_str()) == 0);
    }
    TStartupContext context = Fixture.Context();
    if (drive)
      context.Drives = {
          {folder, "/dev/sdz1", tmpfs ? "tmpfs" : "ext4", "Data", TDriveKind::dkFixed, DriveValueEnumerate}};
    if (tmpfs) context.Scan.DiskSpace = QueryDiskSpace;
    else context.Scan.DiskSpace = [used](const QString&) { return TDiskSpace{1 << 20, (1 << 20) - used}; };
    auto window = ScanFolder(folder, context);
    QVERIFY(window.Scanner().Ready());
    const TTreeModel& model = *window.TreeModel();
    if (tmpfs) {
      const TDiskSpace space = QueryDiskSpace(folder);
      used = space.Total - space.Free;
      QVERIFY2(used < uint64_t(TenGiB), "the file is sparse on tmpfs");
    }

    // The root keeps what the volume reports, in its row and in the summary.
    const uint64_t rootSize = drive ? used : window.Scanner().Root()->TotalSize();
    QCOMPARE(window.Scanner().Root()->TotalSize(), rootSize);
    QCOMPARE(model.CellText(0, colSize), window->FormatSize(rootSize));
    QCOMPARE(model.CellText(0, colPercent), FormatPercent(100));
    QCOMPARE(window.Scan().lblSpaceUsed->text(), window->FormatSize(rootSize));
    for (const auto& [name, share] : shares) {
      const QModelIndex child = ChildNamed(model, model.RootIndex(), name);
      QVERIFY2(child.isValid(), qPrintable(name));
      QCOMPARE(model.CellText(model.NodeOf(child), colPercent), share);
    }
    const TShareSums sums = SharesOf(model);
    QVERIFY2(sums.Largest <= 100.0, qPrintable(QString::number(sums.Largest)));
    QVERIFY2(sums.OfRootChildren <= 100.0 + 1e-9, qPrintable(QString::number(sums.OfRootChildren)));

    // The file view's "Percent of Drive" has the same base.
    window.Pages()->setCurrentWidget(window.tsFiles());
    QVERIFY(QTest::qWaitFor([&] { return window.FileView().Built() && !window.FileView().Busy(); }));
    const TFilesModel& list = *window.FilesModel();
    QVERIFY(list.rowCount() > 0);
    for (const TFileEntry* e : list.Rows()) QVERIFY2(list.PercentOf(e) <= 100.0, qPrintable(list.CellText(e, 0)));
    const TFileEntry* largest =
        *std::max_element(list.Rows().begin(), list.Rows().end(),
                          [](const TFileEntry* a, const TFileEntry* b) { return a->TotalSize() < b->TotalSize(); });
    QCOMPARE(list.CellText(largest, 1), largestFile);
  }

  // Cancelled while its first subfolders are listed: what the walk never reached is marked,
  // named in the tooltip and counted in the status line; what it listed is not.
  void CancelMarksTheFoldersNotScanned() {
    const QString folder = Work.filePath(QStringLiteral("cancelled"));
    for (int top = 0; top < 5; ++top)
      for (int sub = 0; sub < 3; ++sub) MakeFile(folder, QStringLiteral("t%1/s%2/f").arg(top).arg(sub), 10);
    auto held = std::make_shared<QSemaphore>();
    auto release = std::make_shared<QSemaphore>();
    TStartupContext context = Fixture.Context();
    context.Scan.EngineCreated = [held, release](TNTFS_FILES& engine) {
      engine.OnProgress = [held, release, first = true](int, uint64_t, uint64_t) mutable {
        if (!std::exchange(first, false)) return;
        held->release();
        release->tryAcquire(1, 20000);  // a failed test must not hang the window's end
      };
    };
    context.Scan.PickFolder = [folder](QWidget*, const QString&) { return folder; };
    auto window = Fixture.Make(context);
    ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
    QVERIFY(QTest::qWaitFor([&] { return held->tryAcquire(); }, 20000));
    QTest::mouseClick(window.Scan().btnCancel, Qt::LeftButton);
    release->release();
    QVERIFY(WaitForScan(*window));

    const TTreeModel& model = *window.TreeModel();
    const TFolderModel& nodes = model.Nodes();
    int notScanned = 0, listed = 0;
    for (uint32_t node = 1; node < nodes.Count(); ++node) {
      if (nodes.IsFileGroup(node) || !nodes.Entry(node)->IsFolder()) {
        QCOMPARE(model.MarkOf(node), TFolderMark::None);
        continue;
      }
      // Every folder of the tree holds a file: empty means never listed.
      const bool reached = nodes.ChildCount(node) > 0;
      const QModelIndex index = model.IndexOf(node, colSize);
      QCOMPARE(model.MarkOf(node), reached ? TFolderMark::None : TFolderMark::NotScanned);
      QCOMPARE(index.data(Qt::ToolTipRole).toString(), reached ? QString() : QStringLiteral("not scanned"));
      ++(reached ? listed : notScanned);
    }
    QVERIFY(listed >= 2);
    QVERIFY(notScanned >= 4 + 2);  // the other top folders and the first one's other subfolders
    const QString status = window.Scan().lblStatus->text();
    const QRegularExpression expected(
        QStringLiteral("^Scan complete in [0-9.]+ seconds \\(canceled\\), %1 folders not scanned$").arg(notScanned));
    QVERIFY2(expected.match(status).hasMatch(), qPrintable(status));
  }

  // A folder another user keeps to himself (as the user nobody, when the test runs as root),
  // and an ncdu export's read error: marked with their reason; the status line counts them.
  void UnreadableFoldersAreMarkedWithTheirReason() {
    QTemporaryDir tree;  // of its own: the scan's user must be able to enter it
    QVERIFY(::chmod(PathBytes(tree.path()).c_str(), 0755) == 0);
    MakeFile(tree.path(), QStringLiteral("open/x"), 5);
    MakeFile(tree.path(), QStringLiteral("locked/secret"), 7);
    const std::string locked = PathBytes(tree.filePath(QStringLiteral("locked")));
    QVERIFY(::chmod(locked.c_str(), ::geteuid() == 0 ? 0700 : 0) == 0);
    const auto unlock = qScopeGuard([&] { ::chmod(locked.c_str(), 0755); });
    TStartupContext context = Fixture.Context();
    std::atomic<bool> dropped{false};
    context.Scan.EngineCreated = [&dropped](TNTFS_FILES&) { dropped = DropThreadRights(); };
    auto window = ScanFolder(tree.path(), context);
    if (!dropped) QSKIP("cannot give up root's rights here");
    QVERIFY(window.Scanner().Ready());
    const TTreeModel& model = *window.TreeModel();
    const uint32_t lockedNode = model.NodeOf(ChildNamed(model, model.RootIndex(), QStringLiteral("locked")));
    const uint32_t openNode = model.NodeOf(ChildNamed(model, model.RootIndex(), QStringLiteral("open")));
    QVERIFY(lockedNode != TFolderModel::NoNode && openNode != TFolderModel::NoNode);
    QCOMPARE(model.MarkOf(lockedNode), TFolderMark::Unreadable);
    QCOMPARE(model.IndexOf(lockedNode).data(Qt::ToolTipRole).toString(),
             QStringLiteral("could not be read: Permission denied"));
    QCOMPARE(model.MarkOf(openNode), TFolderMark::None);
    QCOMPARE(model.MarkOf(0), TFolderMark::None);
    QVERIFY(!model.IndexOf(openNode).data(Qt::ToolTipRole).isValid());
    const QString status = window.Scan().lblStatus->text();
    const QRegularExpression expected(QStringLiteral("^Scan complete in [0-9.]+ seconds, 1 folder could not be read$"));
    QVERIFY2(expected.match(status).hasMatch(), qPrintable(status));

    // An export says that a folder could not be read, not why.
    const QString json = Work.filePath(QStringLiteral("read-error.json"));
    std::ofstream(PathBytes(json))
        << R"([1,2,{},[{"name":"/srv"},[{"name":"gap","read_error":true}],{"name":"f","asize":3}]])";
    TStartupContext fileContext = Fixture.Context();
    fileContext.Scan.OpenDumpFile = [json](QWidget*) { return json; };
    auto imported = Fixture.Make(fileContext);
    ClickScan(*imported, ItemIndex(*imported, QStringLiteral("<MFT file>")));
    QVERIFY(WaitForScan(*imported));
    const TTreeModel& importedModel = *imported.TreeModel();
    const uint32_t gap =
        importedModel.NodeOf(ChildNamed(importedModel, importedModel.RootIndex(), QStringLiteral("gap")));
    QVERIFY(gap != TFolderModel::NoNode);
    QCOMPARE(importedModel.MarkOf(gap), TFolderMark::Unreadable);
    QCOMPARE(importedModel.MarkText(gap), QStringLiteral("could not be read"));
  }
};

QTEST_MAIN(SharesAndMarksTest)
#include "SharesAndMarksTest.moc"
