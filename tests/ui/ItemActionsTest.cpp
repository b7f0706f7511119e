// The item actions on a real window over folders scanned in a temporary folder: which items a
// selection yields, the confirmations, the programs started, deleting for good and to the trash
// with the marks and totals afterwards, a scanned folder swapped while the question is up, the
// context menu, the properties dialog.
#include "FormatSize.h"
#include "ProgramRecorder.h"
#include "PropertiesDialog.h"
#include "ScanFixture.h"
#include "TestHome.h"
#include "TextConv.h"
#include "TreeRows.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

std::string Bytes(const QString& text) { return PathBytes(text); }

// A file of exactly size bytes, made through the bytes of its path (names need not be UTF-8).
void MakeFileBytes(const std::string& path, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string data(size, 'x');
  if (fd >= 0) {
    if (::write(fd, data.data(), data.size()) < 0) qWarning("short write");
    ::close(fd);
  }
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A tmpfs mounted at path while it lives (needs root; Mounted says whether it is).
class TTmpfs {
public:
  explicit TTmpfs(const std::string& path) : Path(path) {
    ::mkdir(path.c_str(), 0755);
    Mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~TTmpfs() { Unmount(); }
  void Unmount() {
    if (Mounted) ::umount(Path.c_str());
    Mounted = false;
  }
  bool Mounted;

private:
  std::string Path;
};

// PATH set for one test.
class TPathSetting {
public:
  explicit TPathSetting(const QByteArray& path) : Saved(qgetenv("PATH")) { qputenv("PATH", path); }
  ~TPathSetting() { qputenv("PATH", Saved); }

private:
  QByteArray Saved;
};

}  // namespace

class ItemActionsTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;

  // A window that has scanned folder (given on the command line) and shows the tree.
  TTestWindow Scanned(const QString& folder) {
    auto window = Fixture.Make(Fixture.Context({folder}));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    if (!QTest::qWaitFor([&] { return window.Scanner().Ready() && !window.Scanner().ScanRunning(); }, 30000))
      qWarning("no results");
    window.Pages()->setCurrentWidget(window.tsTree());  // a test before may have left another
    return window;
  }

  // Keys reach the shortcuts only in the active window (a menu before may have taken it).
  static bool Focus(TfrmTarveloMain& window, QWidget* view) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) return false;
    view->setFocus();
    return QTest::qWaitFor([&] { return view->hasFocus(); });
  }

  // The items' paths below root, in order.
  static QStringList Paths(const TWindowProbe& window, const QString& root, bool folderMode, bool skipNested) {
    QStringList paths;
    for (const TSelectedItem& item : window.ItemActions().GetSelectedItems(folderMode, skipNested))
      paths << PathText(ToUtf8(item.Path)).mid(root.size());
    return paths;
  }

  // The folder of the selection tests: sizes fix the order of the rows (larger first).
  QString SmallTree() {
    const QString root = Work.filePath(QStringLiteral("small"));
    MakeFile(root, QStringLiteral("A/a1"), 3000);
    MakeFile(root, QStringLiteral("A/a2"), 2000);
    for (int i = 1; i <= 4; ++i) MakeFile(root, QStringLiteral("B/b%1").arg(i), 500 - i);
    MakeFile(root, QStringLiteral("C/sub/x"), 100);
    MakeFile(root, QStringLiteral("top.txt"), 10);
    return root;
  }

private slots:
  void initTestCase() { QVERIFY(Work.isValid()); }
  void cleanupTestCase() {
    std::error_code ignored;  // by bytes: some names here are not UTF-8
    std::filesystem::remove_all(Bytes(Work.path()), ignored);
  }

  void init() {
    Fixture.Messages.clear();
    Fixture.Errors.clear();
    Fixture.Answers.clear();
    Fixture.Answer = QMessageBox::No;
  }

  void SelectedItems_data() {
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<bool>("folderMode");
    QTest::addColumn<bool>("skipNested");
    QTest::addColumn<QStringList>("paths");
    using R = QList<QStringList>;
    QTest::newRow("a group stands for its files")
        << R{{"B", "["}} << false << false << QStringList{"/B/b1", "/B/b2", "/B/b3", "/B/b4"};
    QTest::newRow("a group's folder") << R{{"B", "["}} << true << false << QStringList{"/B"};
    QTest::newRow("files of one folder collapse") << R{{"A", "a1"}, {"A", "a2"}} << true << false << QStringList{"/A"};
    QTest::newRow("only runs collapse: A, B, A")
        << R{{"A", "a1"}, {"B", "[", "b1"}, {"top.txt"}} << true << false << QStringList{"/A", "/B", ""};
    QTest::newRow("a folder and what is in it")
        << R{{"C"}, {"C", "sub"}, {"C", "sub", "x"}} << false << true << QStringList{"/C"};
    QTest::newRow("the same, not skipped")
        << R{{"C"}, {"C", "sub", "x"}} << false << false << QStringList{"/C", "/C/sub/x"};
    QTest::newRow("a group and one of its files")
        << R{{"B", "["}, {"B", "[", "b2"}} << false << true << QStringList{"/B/b1", "/B/b2", "/B/b3", "/B/b4"};
    QTest::newRow("deleted entries are left out")
        << R{{"A", "a1"}, {"A", "a2"}, {"top.txt"}} << false << false << QStringList{"/A/a2", "/top.txt"};
    QTest::newRow("only deleted entries: nothing") << R{{"A", "a1"}} << false << false << QStringList{};
    QTest::newRow("the root") << R{{}} << false << false << QStringList{""};
  }
  void SelectedItems() {
    QFETCH(QList<QStringList>, rows);
    QFETCH(bool, folderMode);
    QFETCH(bool, skipNested);
    QFETCH(QStringList, paths);
    const QString root = SmallTree();
    auto window = Scanned(root);
    QVERIFY(window.Scanner().Ready());
    if (QByteArray(QTest::currentDataTag()).startsWith("deleted") ||
        QByteArray(QTest::currentDataTag()).startsWith("only deleted"))
      window.Live().MarkDeleted(window.TreeModel()->NodeOf(TreeRow(*window, {"A", "a1"})));
    SelectRows(*window, rows);
    QCOMPARE(Paths(*window, root, folderMode, skipNested), paths);
    // The About page shows neither view: nothing is selected there.
    window.Pages()->setCurrentWidget(window.tsAbout());
    QVERIFY(window.ItemActions().GetSelectedItems(folderMode, skipNested).empty());
  }

  void ConfirmationsAndProgramsStarted() {
    const QString root = Work.filePath(QStringLiteral("programs"));
    QDir().mkpath(root);
    // Names no shell may read and no text encoding may change.
    const std::vector<std::string> names = {"caf\xE9", "line\nbreak", "-leading", "$(touch pwned)", "a'b\"c", "six"};
    for (const std::string& name : names) MakeFileBytes(Bytes(root) + "/" + name, 10);
    const QString bin = Work.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const std::string record = Bytes(Work.filePath(QStringLiteral("record")));
    const TPathSetting path(QFile::encodeName(bin) + ":/usr/bin:/bin");
    WriteRecorder(Bytes(bin) + "/xdg-open", record);
    auto window = Scanned(root);
    QVERIFY(window.Scanner().Ready());
    QModelIndex group = TreeRow(*window, {"["});
    QVERIFY(group.isValid());
    window.vst()->expand(group);
    QVERIFY(Focus(*window, window.vst()));

    // Five files start without a question (each start adds a line to a log).
    const QString five = Work.filePath(QStringLiteral("five"));
    {
      QFile stub(bin + "/xdg-open");
      QVERIFY(stub.open(QIODevice::WriteOnly | QIODevice::Truncate));
      stub.write("#!/bin/sh\necho started >> '" + QFile::encodeName(five) + "'\n");
      stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    }
    window.vst()->selectionModel()->clearSelection();
    for (int row = 0; row < window.TreeModel()->rowCount(group); ++row) {
      const QModelIndex file = window.TreeModel()->index(row, 0, group);
      if (file.data().toString() != QStringLiteral("six"))
        window.vst()->selectionModel()->select(file, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QCOMPARE(window.ItemActions().GetSelectedItems(false, false).size(), size_t(5));
    window.Actions()->actOpen->trigger();
    QVERIFY(Fixture.Messages.isEmpty());
    auto starts = [&] {
      QFile log(five);
      return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
    };
    QTRY_COMPARE(starts(), 5);
    WriteRecorder(Bytes(bin) + "/xdg-open", record);

    // Six files: asked first; No starts nothing.
    SelectRows(*window, {{"["}});
    QTest::keyClick(window.vst(), Qt::Key_Return);
    QCOMPARE(Fixture.Messages.size(), 1);
    QCOMPARE(Fixture.Messages[0].Text, QStringLiteral("You are about to open 6 files - are you sure?"));
    QCOMPARE(Fixture.Messages[0].Buttons, QMessageBox::Yes | QMessageBox::No);
    QTest::qWait(200);
    QVERIFY(!Exists(record));

    // One at a time: each name reaches xdg-open byte for byte, started in its folder.
    for (const std::string& name : names) {
      window.vst()->selectionModel()->clearSelection();
      for (int row = 0; row < window.TreeModel()->rowCount(group); ++row) {
        const QModelIndex file = window.TreeModel()->index(row, 0, group);
        if (PathBytes(file.data().toString()) == name)
          window.vst()->selectionModel()->select(file, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
      QCOMPARE(window.ItemActions().GetSelectedItems(false, false).size(), size_t(1));
      window.Actions()->actOpen->trigger();
      QCOMPARE(ReadRecord(record), (std::vector<std::string>{Bytes(root), Bytes(root) + "/" + name}));
      ::unlink(record.c_str());
    }
    QVERIFY(!Exists(Bytes(root) + "/pwned") && !Exists(Bytes(bin) + "/pwned"));

    // Six files of one folder are one folder for Explore: no question.
    Fixture.Messages.clear();
    SelectRows(*window, {{"["}});
    QTest::keyClick(window.vst(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(ReadRecord(record), (std::vector<std::string>{Bytes(root), Bytes(root)}));
    ::unlink(record.c_str());
    QVERIFY(Fixture.Messages.isEmpty());

    // The terminal of the settings file, started in the folder without arguments.
    Fixture.WriteIni("[frmTarveloMain]\nTerminal=" + QFile::encodeName(bin) + "/my-terminal\n");
    auto second = Scanned(root);
    WriteRecorder(Bytes(bin) + "/my-terminal", record);
    SelectRows(*second, {{"["}});
    second.Actions()->actCommandPromptHere->trigger();
    QCOMPARE(ReadRecord(record), (std::vector<std::string>{Bytes(root)}));
    ::unlink(record.c_str());
  }

  // What xdg-open's own end says, in words; what it does not say about the start is not told.
  // Only the test's own programs are on the way, whatever the machine has installed.
  void OpenerResults_data() {
    QTest::addColumn<QByteArray>("opener");  // the stub's script after its start mark; empty: none
    QTest::addColumn<QString>("message");    // %1: the file; empty: no message
    QTest::newRow("0, opened") << QByteArray("exit 0") << QString();
    QTest::newRow("1, syntax") << QByteArray("exit 1")
                               << QStringLiteral("Could not open \"%1\": xdg-open did not accept its command line.");
    QTest::newRow("2, no such file") << QByteArray("exit 2") << QStringLiteral("\"%1\" does not exist.");
    QTest::newRow("3, no application") << QByteArray("exit 3")
                                       << QStringLiteral("No application is set to open \"%1\".");
    QTest::newRow("4, failed") << QByteArray("exit 4")
                               << QStringLiteral("Could not open \"%1\": the application set to open it failed.");
    QTest::newRow("a signal after the start") << QByteArray("kill -TERM $$; /bin/sleep 5") << QString();
    QTest::newRow("not installed") << QByteArray()
                                   << QStringLiteral(
                                          "Could not open \"%1\": xdg-open is not installed (it comes with "
                                          "the package xdg-utils).");
  }
  void OpenerResults() {
    QFETCH(QByteArray, opener);
    QFETCH(QString, message);
    const QString root = Work.filePath(QStringLiteral("opened"));
    MakeFile(root, QStringLiteral("report.txt"), 10);
    QTemporaryDir bin;
    const QString started = bin.filePath(QStringLiteral("started"));
    if (!opener.isEmpty()) {
      QFile stub(bin.filePath(QStringLiteral("xdg-open")));
      QVERIFY(stub.open(QIODevice::WriteOnly));
      stub.write("#!/bin/sh\n: > '" + QFile::encodeName(started) + "'\n" + opener + "\n");
      stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    }
    const TPathSetting onlyOurs(QFile::encodeName(bin.path()));
    auto window = Scanned(root);
    QVERIFY(window.Scanner().Ready());
    SelectRows(*window, {{"report.txt"}});
    window.Actions()->actOpen->trigger();
    const QString file = root + QStringLiteral("/report.txt");
    if (message.isEmpty()) {
      QTRY_VERIFY(QFile::exists(started));
      QTest::qWait(500);  // its end has come back by now
      QCOMPARE(Fixture.Errors, QStringList());
    } else {
      QTRY_COMPARE(Fixture.Errors, QStringList{message.arg(file)});
    }
  }

  void DeleteConfirmations() {
    const QString root = SmallTree();
    auto window = Scanned(root);
    SelectRows(*window, {{"A", "a1"}});
    window.Actions()->actDeleteRecycle->trigger();
    SelectRows(*window, {{"A"}, {"top.txt"}});
    window.Actions()->actDeleteNoRecycle->trigger();
    QCOMPARE(Fixture.Messages.size(), 2);
    QCOMPARE(Fixture.Messages[0].Text, QStringLiteral("Move \"a1\" to the Trash?\n\n2.9 KB in 1 file"));
    QCOMPARE(Fixture.Messages[1].Text, QStringLiteral("Permanently delete these 2 items?\n\n4.9 KB in 3 files"));
    for (const TMessage& m : Fixture.Messages) {
      QCOMPARE(m.Buttons, QMessageBox::Yes | QMessageBox::No);
      QCOMPARE(m.Default, QMessageBox::No);
    }
    QVERIFY(QFile::exists(root + "/A/a1") && QFile::exists(root + "/top.txt"));  // answered No
  }

  void DeletingForGoodMarksWhatWentAndRecomputesTheTotals() {
    const QString root = Work.filePath(QStringLiteral("forgood"));
    const std::string r = Bytes(root);
    MakeFile(root, QStringLiteral("outside/precious.txt"), 100);
    MakeFile(root, QStringLiteral("tree/sub/one.bin"), 1000);
    MakeFile(root, QStringLiteral("tree/sub/two.bin"), 2000);
    MakeFileBytes(r + "/tree/caf\xE9", 300);
    QVERIFY(QFile::link(root + "/outside", root + "/tree/link-to-outside"));
    MakeFile(root, QStringLiteral("swapped/victim.txt"), 50);
    MakeFile(root, QStringLiteral("keep/k.txt"), 7);
    MakeFile(root, QStringLiteral("$MFT"), 9);
    TTmpfs tmpfs(r + "/tree/mnt");
    const bool mounted = tmpfs.Mounted;
    if (mounted) MakeFileBytes(r + "/tree/mnt/on-tmpfs", 5);
    auto window = Scanned(root);
    QVERIFY(window.Scanner().Ready());
    // NTFS's own file as a scan of a mounted volume's MFT lists it: by its record number.
    window.TreeModel()->Nodes().Entry(window.TreeModel()->NodeOf(TreeRow(*window, {"$MFT"})))->SetRecordNumber(0);
    // After the scan a folder is replaced by a link to the precious one.
    QVERIFY(QDir(root + "/swapped").removeRecursively());
    QVERIFY(QFile::link(root + "/outside", root + "/swapped"));
    QDir().mkpath(root + "/outside");

    Fixture.Answer = QMessageBox::Yes;
    SelectRows(*window, {{"tree"}, {"swapped", "victim.txt"}, {"keep", "k.txt"}, {"$MFT"}});
    window.Actions()->actDeleteNoRecycle->trigger();
    QVERIFY(QFile::exists(root + "/outside/precious.txt"));
    QVERIFY(!QFile::exists(root + "/keep/k.txt"));
    // NTFS's own file is never offered: said so, left out of the question, left on disk.
    QVERIFY(QFile::exists(root + "/$MFT"));
    QCOMPARE(Fixture.Messages.size(), 3);
    QCOMPARE(Fixture.Messages[0].Text, QStringLiteral("These items are never deleted (the root of a drive, the files "
                                                      "of NTFS itself):\n") +
                                           root + "/$MFT");
    QVERIFY2(Fixture.Messages[1].Text.startsWith("Permanently delete these 3 items?"),
             qPrintable(Fixture.Messages[1].Text));
    // One report of what stayed, with the reasons.
    const QString report = Fixture.Messages[2].Text;
    QVERIFY2(report.startsWith("Some items could not be deleted:"), qPrintable(report));
    QVERIFY2(report.contains("/swapped/victim.txt: the folder swapped on its way is no longer a folder"),
             qPrintable(report));
    QCOMPARE(report.contains("/tree/mnt: busy"), mounted);

    // The marks match the disk (but for the swapped folder, which the deletion never looked at
    // and the live updates may or may not have marked meanwhile), and after the refresh the
    // totals match a new scan.
    QTRY_VERIFY(!window.timRefreshTree()->isActive());
    const TFolderModel& nodes = window.TreeModel()->Nodes();
    bool victimCounted = false;
    for (uint32_t n = 0; n < nodes.Count(); ++n) {
      const std::string path = ToUtf8(window.Scanner().Engine()->FullPath(nodes.Entry(n)));
      if (path == r + "/swapped/victim.txt") victimCounted = !nodes.Entry(n)->Deleted;
      if (nodes.IsFileGroup(n) || path.rfind(r + "/swapped", 0) == 0) continue;
      QVERIFY2(bool(nodes.Entry(n)->Deleted) == !Exists(path), path.c_str());
    }
    auto again = TNTFS_FILES::CreateForFolder(ToUtf16(r));
    again->Scan();
    again->ComputeTotals(false);
    const TFileEntry* fresh = again->Directories.Find(5);
    // A new scan does not reach the victim of 50 bytes through the link.
    QCOMPARE(window.Scanner().Root()->TotalSize(), fresh->TotalSize() + (victimCounted ? 50 : 0));
    QCOMPARE(window.Scanner().Root()->TotalFiles(), fresh->TotalFiles() + (victimCounted ? 1 : 0));
    QVERIFY(!mounted || Exists(r + "/tree/mnt/on-tmpfs"));
  }

  void ProgressShowsAfterHalfASecondAndCancelStops() {
    const QString root = Work.filePath(QStringLiteral("cancel"));
    for (const char* name : {"one", "two", "three"}) MakeFile(root, QStringLiteral("%1/f").arg(name), 10);
    QSemaphore release;
    std::atomic<int> started{0};
    TStartupContext context = Fixture.Context({root});
    // The second item waits until the test has pressed Cancel.
    context.Deletion.BeforeDeleting = [&](const std::string&) {
      if (started++ == 1) release.tryAcquire(1, 20000);
    };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(QTest::qWaitFor([&] { return window.Scanner().Ready() && !window.Scanner().ScanRunning(); }, 30000));
    window.Pages()->setCurrentWidget(window.tsTree());
    SelectRows(*window, {{"one"}, {"two"}, {"three"}});
    Fixture.Answer = QMessageBox::Yes;
    bool shown = false;
    QElapsedTimer clock;
    qint64 shownAfter = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* progress = window->findChild<QProgressDialog*>(QStringLiteral("DeleteProgress"));
      if (!progress || !progress->isVisible() || shown) return;
      shown = true;
      shownAfter = clock.elapsed();
      QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
      release.release();
    });
    poll.start(10);
    clock.start();
    window.Actions()->actDeleteNoRecycle->trigger();
    poll.stop();
    QVERIFY(shown);
    QVERIFY2(shownAfter >= 450, qPrintable(QString::number(shownAfter)));
    // The first item went; the others stayed, and the report says so.
    QCOMPARE(started.load(), 2);
    QCOMPARE(QFile::exists(root + "/one") + QFile::exists(root + "/two") + QFile::exists(root + "/three"), 2);
    QVERIFY2(Fixture.Messages.last().Text.startsWith("Cancelled: 2 of the items were left as they were."),
             qPrintable(Fixture.Messages.last().Text));
    int marked = 0;
    for (const char* name : {"one", "two", "three"})
      marked += window.TreeModel()->Nodes().Entry(window.TreeModel()->NodeOf(TreeRow(*window, {name})))->Deleted;
    QCOMPARE(marked, 1);
  }

  void TrashAndFileSystemsWithoutOne() {
    const QString root = Work.filePath(QStringLiteral("trash"));
    const std::string r = Bytes(root);
    QDir().mkpath(root);
    MakeFileBytes(r + "/caf\xE9", 20);
    MakeFile(root, QStringLiteral("dir/inner.txt"), 30);
    TTmpfs tmpfs(r + "/ram");
    const bool mounted = tmpfs.Mounted;
    if (mounted) {
      MakeFileBytes(r + "/ram/x.txt", 5);
      MakeFileBytes(r + "/ram/y.txt", 6);
      MakeFile(root, QStringLiteral("ram/dir/z.txt"), 7);
    }
    TTmpfs inner(r + "/ram/dir/mnt");  // a folder of which only some goes
    auto window = Scanned(root);
    Fixture.Answer = QMessageBox::Yes;
    const QString cafe = PathText("caf\xE9");
    SelectRows(*window,
               mounted ? QList<QStringList>{{cafe}, {"dir"}, {"ram", "x.txt"}} : QList<QStringList>{{cafe}, {"dir"}});
    QCOMPARE(window.ItemActions().GetSelectedItems(false, true).size(), size_t(mounted ? 3 : 2));
    Fixture.Answers = {QMessageBox::Yes, QMessageBox::No};  // then: no trash there, for good? No
    window.Actions()->actDeleteRecycle->trigger();
    const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash/files/";
    QVERIFY(Exists(Bytes(trash) + "caf\xE9"));
    QVERIFY(QFile::exists(trash + "dir/inner.txt"));
    QVERIFY(!Exists(r + "/caf\xE9"));
    const TFolderModel& nodes = window.TreeModel()->Nodes();
    QVERIFY(nodes.Entry(window.TreeModel()->NodeOf(TreeRow(*window, {"dir"})))->Deleted);
    if (mounted) {
      QCOMPARE(Fixture.Messages.size(), 2);
      QVERIFY(Fixture.Messages[1].Text.startsWith("These items cannot be moved to the Trash"));
      QCOMPARE(Fixture.Messages[1].Default, QMessageBox::No);
      QVERIFY(Exists(r + "/ram/x.txt"));
      QVERIFY(!nodes.Entry(window.TreeModel()->NodeOf(TreeRow(*window, {"ram", "x.txt"})))->Deleted);

      // For good instead: each item's own outcome marks its own row.
      window.shNotify()->Stop();  // the marks come from the deletion alone
      Fixture.Messages.clear();
      Fixture.Answers = {QMessageBox::Yes, QMessageBox::Yes};
      SelectRows(*window, {{"ram", "dir"}, {"ram", "x.txt"}});
      window.Actions()->actDeleteRecycle->trigger();
      QVERIFY(!Exists(r + "/ram/x.txt") && !Exists(r + "/ram/dir/z.txt"));
      auto deleted = [&](const QStringList& row) {
        return bool(nodes.Entry(window.TreeModel()->NodeOf(TreeRow(*window, row)))->Deleted);
      };
      QVERIFY(deleted({"ram", "x.txt"}));
      QCOMPARE(deleted({"ram", "dir"}), !inner.Mounted);  // stays, with the mount in it
      QVERIFY(deleted({"ram", "dir", "z.txt"}));
      QVERIFY(!deleted({"ram", "y.txt"}));
    }
  }

  void ResultsWithoutLiveFilesOnlyCopyPaths() {
    TStartupContext context = Fixture.Context();
    const QString dump = NtfsFixture("basic.mft");
    context.Scan.OpenDumpFile = [dump](QWidget*) { return dump; };
    auto window = Fixture.Make(context);
    window->show();
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(QTest::qWaitFor([&] { return window.Scanner().Ready() && !window.Scanner().ScanRunning(); }, 30000));
    const TMainActions& a = *window.Actions();
    for (QAction* action : {a.actOpen, a.actExplorerHere, a.actCommandPromptHere, a.actDeleteRecycle,
                            a.actDeleteNoRecycle, a.actProperties})
      QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(a.actCopyPath->isEnabled());
    // Deleting a C:\ path is refused even when asked for directly.
    window.vst()->selectionModel()->select(window.TreeModel()->RootIndex(),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const TSelectedItems items = window.ItemActions().GetSelectedItems(false, true);
    QCOMPARE(items.size(), size_t(1));
    Fixture.Answer = QMessageBox::Yes;
    TItemDialogs dialogs{window.get(),
                         [&](const TMessage& m) {
                           Fixture.Messages << m;
                           return QMessageBox::Yes;
                         },
                         [](uint64_t b) { return QString::number(b); },
                         window.Scanner().Engine(),
                         {}};
    const TDeleteReport report = DeleteFiles(items, "/", false, true, false, dialogs);
    QVERIFY(!report.Confirmed && report.Outcomes.empty());
    QVERIFY(Fixture.Messages.last().Text.contains("is not a path on this machine"));
    a.actCopyPath->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("C:\\"));
  }

  void ContextMenu() {
    const QString root = SmallTree();
    auto window = Scanned(root);
    QAbstractItemView* view = window.vst();
    QSignalSpy copies(window.Actions()->actCopyPath, &QAction::triggered);
    QStringList seen;
    // Answers the next menu: records its entries, then presses keys in it.
    auto answer = [&](QList<int> keys) {
      QTimer::singleShot(50, [&seen, keys] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        seen.clear();
        for (QAction* entry : menu->actions()) seen << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        for (int key : keys) QTest::keyClick(menu, Qt::Key(key));
      });
    };
    auto rightClick = [&](const QModelIndex& index, QPoint at = {}) {
      if (index.isValid()) at = view->visualRect(index).center();
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
      QApplication::sendEvent(view->viewport(), &event);
    };
    window.vst()->expandAll();

    // The order; Escape runs nothing.
    SelectRows(*window, {{"A", "a1"}, {"A", "a2"}});
    answer({Qt::Key_Escape});
    rightClick(TreeRow(*window, {"A", "a2"}));
    QCOMPARE(seen, QStringList({"Explore Folder", "Terminal Here", "Copy Path", "-", "Open", "Move to Trash",
                                "Delete Permanently", "Properties"}));
    QCOMPARE(copies.count(), 0);
    QCOMPARE(window.ItemActions().GetSelectedItems(false, false).size(), size_t(2));  // a click inside keeps it

    // An extra command picked: run through its action; on a group row, every file's path.
    answer({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    rightClick(TreeRow(*window, {"B", "["}));
    QCOMPARE(copies.count(), 1);
    QCOMPARE(ExtraCommandId, 12345001);
    const QString b = root + "/B/";
    QCOMPARE(QGuiApplication::clipboard()->text(), b + "b1\n" + b + "b2\n" + b + "b3\n" + b + "b4");

    // Outside the selection: it replaces it. Empty space: no menu at all.
    QCOMPARE(window.ItemActions().GetSelectedItems(false, false).size(), size_t(4));
    seen.clear();
    answer({Qt::Key_Escape});  // closes a menu that should not be there
    rightClick({}, QPoint(5, view->viewport()->height() - 3));
    // Nor a click that comes to the view from elsewhere (its header), wherever the rows are.
    const QPoint onRow = view->visualRect(TreeRow(*window, {"top.txt"})).center();
    QContextMenuEvent fromHeader(QContextMenuEvent::Mouse, onRow, view->mapToGlobal(onRow));
    answer({Qt::Key_Escape});
    QApplication::sendEvent(view, &fromHeader);
    QTest::qWait(100);
    QVERIFY(seen.isEmpty());

    // The menu key opens it at the current row.
    view->setCurrentIndex(TreeRow(*window, {"top.txt"}));
    answer({Qt::Key_Escape});
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), view->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(view, &key);
    QCOMPARE(seen.size(), 8);

    // Enter, Ctrl+C and Del in the focused view reach the actions (Enter reaches a stub
    // opener, not the machine's).
    const QString bin = Work.filePath(QStringLiteral("menu-bin"));  // outlives the stub's start
    QVERIFY(QDir().mkpath(bin));
    QFile opener(bin + QStringLiteral("/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly) && opener.write("#!/bin/sh\n") > 0);
    opener.close();
    opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
    const TPathSetting onlyOurs(QFile::encodeName(bin));
    QSignalSpy opens(window.Actions()->actOpen, &QAction::triggered);
    QSignalSpy deletes(window.Actions()->actDeleteRecycle, &QAction::triggered);
    QVERIFY(Focus(*window, view));
    Fixture.Answer = QMessageBox::No;
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(opens.count(), 1);
    QCOMPARE(copies.count(), 2);
    QCOMPARE(deletes.count(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), root + "/top.txt");
  }

  void TheFileViewsRows() {
    const QString root = SmallTree();
    auto window = Scanned(root);
    window.Pages()->setCurrentWidget(window.tsFiles());
    QVERIFY(QTest::qWaitFor([&] { return window.FileView().Built() && !window.FileView().Busy(); }, 20000));
    QAbstractItemView* view = window.vstFiles();
    auto rowOf = [&](const QString& path) {
      for (int row = 0; row < window.FilesModel()->rowCount(); ++row)
        if (window.Scanner().Engine()->FullPath(window.FilesModel()->Entry(window.FilesModel()->index(row, 0))) ==
            (root + path).toStdU16String())
          return window.FilesModel()->index(row, 0);
      return QModelIndex();
    };
    view->selectionModel()->select(rowOf("/top.txt"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(rowOf("/A/a1"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(Paths(*window, root, false, true), QStringList({"/A/a1", "/top.txt"}));  // the list's order
    QCOMPARE(Paths(*window, root, true, false), QStringList({"/A", ""}));

    // A right-click on a row outside the selection replaces it; the menu shows.
    bool shown = false;
    QTimer::singleShot(50, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        shown = true;
        QTest::keyClick(menu, Qt::Key_Escape);
      }
    });
    const QPoint at = view->visualRect(rowOf("/B/b1")).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &click);
    QVERIFY(shown);
    QCOMPARE(Paths(*window, root, false, false), QStringList({"/B/b1"}));

    // Deleted from the list: the file's row in the tree is marked too, and the totals follow
    // (from the action's own marks: the change notifications are not waited for).
    window.shNotify()->Stop();
    Fixture.Answer = QMessageBox::Yes;
    QVERIFY(Focus(*window, view));
    QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(!QFile::exists(root + "/B/b1"));
    QTRY_VERIFY(!window.timRefreshTree()->isActive());
    const TFolderModel& nodes = window.TreeModel()->Nodes();
    QVERIFY(nodes.Entry(window.TreeModel()->NodeOf(TreeRow(*window, {"B", "[", "b1"})))->Deleted);
    const QModelIndex group = TreeRow(*window, {"B", "["});
    QCOMPARE(nodes.Entry(window.TreeModel()->NodeOf(group))->TotalFiles(), 3u);
    QCOMPARE(window.Scanner().Root()->TotalSize(), uint64_t(3000 + 2000 + 498 + 497 + 496 + 100 + 10));
  }

  void PropertiesDialogValues() {
    // The values of the dialog for the selected items.
    auto values = [](const TWindowProbe& window, const QStringList& fields) {
      QStringList found;
      QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<TPropertiesDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        for (const QString& field : fields) found << dialog->Value(field);
        dialog->reject();
      });
      window.Actions()->actProperties->trigger();
      return found;
    };
    const QString root = SmallTree();
    auto window = Scanned(root);
    SelectRows(*window, {{"A", "a1"}, {"A", "a2"}});
    QCOMPARE(values(*window, {"Name", "Size", "Location", "Contains"}),
             QStringList({"2 items", "4.9 KB (5,000 bytes)", root + "/A", "2 files, 0 folders"}));
    SelectRows(*window, {{"C"}});
    QCOMPARE(values(*window, {"Contains"}), QStringList({"1 file, 1 folder"}));
    SelectRows(*window, {{}});  // a scan's root is in the folder above it
    QCOMPARE(values(*window, {"Name", "Location"}), QStringList({root, Work.path()}));

    // On disk: the blocks the file takes, as the system counts them (512 bytes each).
    const std::string written = Bytes(root) + "/written.bin";
    MakeFileBytes(written, 5000);
    auto again = Scanned(root);
    SelectRows(*again, {{"written.bin"}});
    struct stat st {};
    QCOMPARE(::lstat(written.c_str(), &st), 0);
    QVERIFY(st.st_blocks > 0);
    const QStringList onDisk = values(*again, {"Size on disk"});
    QCOMPARE(onDisk.size(), 1);
    QVERIFY2(onDisk[0].endsWith(QStringLiteral(" (%1 bytes)").arg(FormatCount(uint64_t(st.st_blocks) * 512))),
             qPrintable(onDisk[0]));
    ::unlink(written.c_str());

    // The root of a folder right below "/": its location is "/" itself.
    std::string top = "/tarvelo-top-XXXXXX";
    if (::geteuid() != 0 || !::mkdtemp(top.data())) QSKIP("cannot make a folder right below / (needs root)");
    const auto removeTop = qScopeGuard([&] {
      std::error_code ignored;
      std::filesystem::remove_all(top, ignored);
    });
    MakeFile(QString::fromStdString(top), QStringLiteral("f.txt"), 10);
    auto topWindow = Scanned(QString::fromStdString(top));
    SelectRows(*topWindow, {{}});
    QCOMPARE(values(*topWindow, {"Location"}), QStringList({"/"}));
  }

  void DeletingAfterTheRootWasSwapped_data() {
    QTest::addColumn<bool>("recycle");
    QTest::newRow("for good") << false;
    QTest::newRow("to the trash") << true;
  }
  void DeletingAfterTheRootWasSwapped() {
    QFETCH(bool, recycle);
    const QString base = Work.filePath(recycle ? QStringLiteral("swap-trash") : QStringLiteral("swap-forgood"));
    const std::string b = Bytes(base);
    MakeFile(base, QStringLiteral("root/item"), 100);
    MakeFile(base, QStringLiteral("victim/item"), 50);
    TStartupContext context = Fixture.Context({base + "/root"});
    // While the question is up, the scanned folder moves away and a link to another takes its place.
    bool swapped = false;
    context.MessageHook = [&, answer = context.MessageHook](const TMessage& m) {
      if (!swapped && m.Buttons == (QMessageBox::Yes | QMessageBox::No)) {
        swapped = ::rename((b + "/root").c_str(), (b + "/root.moved").c_str()) == 0 &&
                  ::symlink((b + "/victim").c_str(), (b + "/root").c_str()) == 0;
      }
      return answer(m);
    };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(QTest::qWaitFor([&] { return window.Scanner().Ready() && !window.Scanner().ScanRunning(); }, 30000));
    window.Pages()->setCurrentWidget(window.tsTree());
    window.shNotify()->Stop();  // the marks come from the deletion alone
    Fixture.Answer = QMessageBox::Yes;
    SelectRows(*window, {{"item"}});
    QVERIFY(Focus(*window, window.vst()));
    QTest::keyClick(window.vst(), Qt::Key_Delete, recycle ? Qt::NoModifier : Qt::ShiftModifier);

    QVERIFY(swapped);
    QVERIFY(Exists(b + "/victim/item") && Exists(b + "/root.moved/item"));
    const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash/files/item";
    QVERIFY(!QFile::exists(trash));
    QVERIFY(!window.TreeModel()->Nodes().Entry(window.TreeModel()->NodeOf(TreeRow(*window, {"item"})))->Deleted);
    QCOMPARE(Fixture.Messages.size(), 2);
    const QString report = Fixture.Messages[1].Text;
    QVERIFY2(report.contains(base + "/root/item: " + base +
                             "/root is no longer the folder that was scanned; nothing was deleted"),
             qPrintable(report));
    QCOMPARE(Fixture.Messages[1].Icon, QMessageBox::Warning);
  }
};

TARVELO_TEST_MAIN(ItemActionsTest)
#include "ItemActionsTest.moc"
