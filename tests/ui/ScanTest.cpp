// The Scan command through the real window: every kind of source, the drive box's mount-point
// lookup, F5, Cancel, a close during a scan, bad input and the command-line folder.
#include "ScanFixture.h"
#include "TextConv.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace tarvelo;

namespace {

// The root's total as the engine alone sums it.
uint64_t EngineRootTotal(TSourceKind kind, const QString& path) {
  // Runs the engine with no window on the calling thread. ComputeTotals follows Scan because it
  // sums what the scan found. The rows that use this number check that the window shows the
  // engine's own total, not that the total is right in itself.
  auto engine = CreateEngine(PathBytes(path), kind);
  engine->Scan();
  engine->ComputeTotals(false);
  // Record 5 of an MFT is the volume's root directory. If the scan did not find it, the result is
  // 0.
  const TFileEntry* root = engine->Directories.Find(5);
  return root ? root->TotalSize() : 0;
}

}  // namespace

// Drives the Scan command through clicks and keys and compares the window, its models and the
// message boxes with what a source should give. A test takes a TStartupContext from the fixture,
// replaces the callbacks it needs, and only then calls Make. The callbacks stand in for dialogs
// and disk queries, and EngineCreated lets a test count scans or hold the scan's thread.
// WaitForScan must come before results are read. The fixture and the temporary folder are shared
// by all tests and rows.
class ScanTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  // One folder for the whole run, so the tests use different names in it. The exception is "mnt",
  // which Sources_data fills and Sources opens again under the same name.
  QTemporaryDir Work;

private slots:
  // Builds the sources once, before the first row runs. The files stay in Work, so the rows need
  // to carry only paths and expected texts.
  void Sources_data() {
    QTest::addColumn<QString>("item");    // the drive-box item chosen
    QTest::addColumn<QString>("source");  // the folder picked or the file opened
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("scanning");  // the status while the scan runs
    QTest::addColumn<QString>("scanRoot");
    QTest::addColumn<QString>("caption");  // of the window, before " - Tarvelo": a file scan names the file
    // QFETCH must name the same type as the column. uint64_t need not be qulonglong (on 64-bit
    // Linux it is unsigned long), hence the casts in the rows and in the comparison.
    QTest::addColumn<qulonglong>("rootSize");

    // Three files on two levels: 10 + 20 in a, 100 beside it, so the root must show 130.
    const QString folder = Work.filePath(QStringLiteral("tree"));
    MakeFile(folder, QStringLiteral("a/x"), 10);
    MakeFile(folder, QStringLiteral("a/y"), 20);
    MakeFile(folder, QStringLiteral("z"), 100);
    const QString mount = Work.filePath(QStringLiteral("mnt"));
    // The file has 5 bytes but the drive rows expect 600. That tells the volume's used space apart
    // from a sum of the listed files.
    MakeFile(mount, QStringLiteral("data"), 5);
    const QString listing = QStringLiteral("Scanning for files and folders...");
    const QString mft = QStringLiteral("Scanning MFT for files and folders...");
    const QString dumpItem = QStringLiteral("<MFT file>");
    const QString folderItem = QStringLiteral("<Select Directory...>");
    // Must equal the text the drive box builds from the first entry of context.Drives in Sources.
    // ItemIndex looks for the exact caption and gives -1 for any other.
    const QString driveCaption = QStringLiteral("[%1] Data (ext4, sdz1)").arg(mount);
    const QString nist = SharedFixture("nist-dfr-16.MFT");
    const QString xw = SharedFixture("xw.MFT");
    const QString image = NtfsFixture("basic.img");
    // A scan made elsewhere by ncdu: its paths are never looked up here.
    const QString ncdu = Work.filePath(QStringLiteral("server.json"));
    QFile json(ncdu);
    QVERIFY(json.open(QIODevice::WriteOnly));
    // The total is 1000 for a plus 234 for b/c, so 1234. The 4096 bytes given for the root folder
    // itself are not counted.
    json.write(
        "[1,2,{\"progname\":\"ncdu\"},\n[{\"name\":\"/srv/data\",\"asize\":4096},\n"
        "{\"name\":\"a\",\"asize\":1000},[{\"name\":\"b\"},{\"name\":\"c\",\"asize\":234}]]]\n");
    json.close();
    // Three files of the largest size: the totals stop at 2^64 - 1, and the status says so.
    const QString huge = Work.filePath(QStringLiteral("huge.json"));
    QFile hugeJson(huge);
    QVERIFY(hugeJson.open(QIODevice::WriteOnly));
    // The size is 2^63 - 1. Folder b with two such files holds 2^64 - 2, which still fits in 64
    // bits; the third file, in the root, takes the sum past the limit.
    hugeJson.write(
        "[1,2,{},\n[{\"name\":\"/h\"},{\"name\":\"a\",\"asize\":9223372036854775807},\n"
        "[{\"name\":\"b\"},{\"name\":\"c\",\"asize\":9223372036854775807},"
        "{\"name\":\"d\",\"asize\":9223372036854775807}]]]\n");
    hugeJson.close();
    // The drive's root shows the volume's used space (TDiskSpace below: 1000 - 400).
    QTest::newRow("folder") << folderItem << folder << false << listing << folder << folder << 130ull;
    QTest::newRow("drive listed") << driveCaption << QString() << false << listing << mount << driveCaption << 600ull;
    // This item has the value DriveValueMft, but admin is false, so CanReadVolume refuses and the
    // scan must fall back to listing the mounted folder. The status text shows which way was
    // taken.
    QTest::newRow("NTFS drive, no rights")
        << QStringLiteral("[%1] Win (NTFS, sdz2)").arg(mount) << QString() << false << listing << mount
        << QStringLiteral("[%1] Win (NTFS, sdz2)").arg(mount) << 600ull;
    // Scans of a file have no root path, so scanRoot is empty here and in the rows below, and the
    // window title shows the file's path instead.
    QTest::newRow("dump") << dumpItem << nist << false << listing << QString() << nist
                          << qulonglong(EngineRootTotal(TSourceKind::Dump, nist));
    QTest::newRow("damaged dump") << dumpItem << xw << false << listing << QString() << xw
                                  << qulonglong(EngineRootTotal(TSourceKind::Dump, xw));
    // An image of a whole volume is read through its MFT although admin is false: the right to
    // read a volume matters for the drive items, not for a file the user opens. Its status text
    // therefore differs from that of a bare dump.
    QTest::newRow("NTFS image") << dumpItem << image << false << mft << QString() << image
                                << qulonglong(EngineRootTotal(TSourceKind::Volume, image));
    QTest::newRow("ncdu export") << dumpItem << ncdu << false << listing << QString() << ncdu << 1234ull;
    QTest::newRow("totals past the largest size")
        << dumpItem << huge << false << listing << QString() << huge << qulonglong(UINT64_MAX);
  }
  void Sources() {
    QFETCH(QString, item);
    QFETCH(QString, source);
    QFETCH(bool, admin);
    QFETCH(QString, scanning);
    QFETCH(QString, scanRoot);
    QFETCH(QString, caption);
    QFETCH(qulonglong, rootSize);
    const QString mount = Work.filePath(QStringLiteral("mnt"));
    TStartupContext context = Fixture.Context();
    // Two items on the same folder, one with the value of an NTFS drive.
    context.Drives = {{mount, "/dev/sdz1", "ext4", "Data", TDriveKind::dkFixed, DriveValueEnumerate},
                      {mount, "/dev/sdz2", "NTFS", "Win", TDriveKind::dkFixed, DriveValueMft}};
    // admin and source are captured by value, so the callbacks do not depend on the row's local
    // variables.
    context.Scan.CanReadVolume = [admin](const TDriveItem&) { return admin; };
    context.Scan.PickFolder = [source](QWidget*, const QString&) { return source; };
    context.Scan.OpenDumpFile = [source](QWidget*) { return source; };
    // Used space is Total - Free, 1000 - 400 = 600, the root size the two drive rows expect.
    context.Scan.DiskSpace = [](const QString&) { return TDiskSpace{1000, 400}; };
    auto window = Fixture.Make(context);

    ClickScan(*window, ItemIndex(*window, item));
    // Read straight after the click, before WaitForScan processes events, so the texts and button
    // states are still those of a running scan.
    QCOMPARE(window.Scan().lblStatus->text(), scanning);
    // This test does not show the window, so isVisible would be false for all its children.
    // isVisibleTo asks whether the button would appear if the window were shown.
    QVERIFY(window.Scan().btnCancel->isVisibleTo(window.get()));
    QVERIFY(!window.Scan().cbDrive->isEnabled());
    QVERIFY(!window.Actions()->actScan->isEnabled());
    QVERIFY(WaitForScan(*window));

    QVERIFY2(window.Scan().lblStatus->text().startsWith(QStringLiteral("Scan complete in ")),
             qPrintable(window.Scan().lblStatus->text()));
    QVERIFY(!window.Scan().lblStatus->text().endsWith(QStringLiteral("(canceled)")));
    // Compares two conditions, so the note on capped totals must appear in the row that reaches
    // UINT64_MAX and must be missing in all the others.
    QCOMPARE(window.Scan().lblStatus->text().endsWith(
                 QStringLiteral("; some folder totals exceed the largest countable size and show that size instead")),
             rootSize == UINT64_MAX);
    QCOMPARE(window.Scanner().RootPath(), scanRoot);
    QCOMPARE(window->windowTitle(), caption + QStringLiteral(" - Tarvelo"));
    if (item == QLatin1String("<MFT file>")) {  // the summary names it too
      QCOMPARE(window.Scan().lblDrive->text(), QStringLiteral("<File>"));
      QCOMPARE(window.Scan().lblDriveSerial->text(), source);
    }
    QVERIFY(window.Scanner().Ready());
    QVERIFY(window.Scanner().Engine());
    QVERIFY(window.Scanner().Root());
    // Node 0 of the tree is the root, and it must be the very entry the scanner holds: the
    // pointers are compared, not the contents.
    QCOMPARE(window.Scanner().Root(), window.TreeModel()->Nodes().Entry(0));
    QCOMPARE(&window.TreeModel()->Nodes(), window.Scanner().Folders());  // the results' model, not a copy
    QCOMPARE(qulonglong(window.Scanner().Root()->TotalSize()), rootSize);
    QVERIFY(window.vst()->isExpanded(window.TreeModel()->RootIndex()));
    QVERIFY(window.Scan().btnScan->isVisibleTo(window.get()));
    QVERIFY(window.Scan().btnCancel->isHidden());
    QVERIFY(window.Scan().cbDrive->isEnabled());
    QVERIFY(window.Actions()->actScan->isEnabled());
    QVERIFY(window.Actions()->actCopyPath->isEnabled());
    QCOMPARE(window.Scan().pbProgress->value(), 100);
    QVERIFY(Fixture.Errors.isEmpty());
  }

  void NtfsDriveReadThroughItsMft() {
    // Mounting and reading the image as a volume depend on the machine, so the test is skipped,
    // not failed, where one of the three is missing.
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")) ||
        QStandardPaths::findExecutable(QStringLiteral("ntfs-3g")).isEmpty())
      QSKIP("needs root, /dev/fuse and ntfs-3g");
    // A private copy: other tests read the fixture itself.
    const QString image = Work.filePath(QStringLiteral("mounted.img"));
    const QString mount = Work.filePath(QStringLiteral("ntfs"));
    QVERIFY(QFile::copy(NtfsFixture("basic.img"), image));
    QVERIFY(QDir().mkpath(mount));
    // Mounted read-only, so the used space cannot change between the scan and the query it is
    // compared with. A result other than 0 also covers a program that did not start or crashed.
    if (QProcess::execute(QStringLiteral("ntfs-3g"), {QStringLiteral("-o"), QStringLiteral("ro"), image, mount}) != 0)
      QSKIP("ntfs-3g could not mount the image here");
    // A failed QVERIFY or QCOMPARE returns from the test at once, so the unmount sits in a
    // destructor. The guard is declared before the window and is therefore destroyed after it: the
    // window is gone when umount runs.
    struct TUnmount {
      QString Point;
      ~TUnmount() { QProcess::execute(QStringLiteral("umount"), {Point}); }
    } unmount{mount};

    TStartupContext context = Fixture.Context();
    // The image file takes the place of the device node: the MFT is read from it, while the mount
    // point supplies the root path and the space query.
    context.Drives = {{mount, image, "NTFS", "Basic", TDriveKind::dkFixed, DriveValueMft}};
    context.Scan.CanReadVolume = {};  // the real test: root may read the volume
    context.Scan.DiskSpace = QueryDiskSpace;
    auto window = Fixture.Make(context);
    ClickScan(*window, 0);
    // Proves that the MFT way was taken; a fallback to listing would show the other status text.
    QCOMPARE(window.Scan().lblStatus->text(), QStringLiteral("Scanning MFT for files and folders..."));
    QVERIFY(WaitForScan(*window));
    QVERIFY2(window.Scan().lblStatus->text().startsWith(QStringLiteral("Scan complete in ")),
             qPrintable(window.Scan().lblStatus->text()));
    QCOMPARE(window.Scanner().RootPath(), mount);
    QCOMPARE(window.TreeModel()->RootIndex().data().toString(), mount);  // named after its mount point
    const TDiskSpace space = QueryDiskSpace(mount);
    // The expected number comes from the mounted volume itself, since DiskSpace is the real query
    // here and not a fixed answer.
    QCOMPARE(window.Scanner().Root()->TotalSize(), space.Total - space.Free);
    QCOMPARE(window.Scan().lblSpaceFree->text(), window->FormatSize(space.Free));
  }

  // Follows two counters through a series of scans: scans counts the engines created, picks the
  // folder dialogs opened. F5 must raise the first and never the second.
  void DriveRootChosenAsFolderAndF5() {
    const QString mount = Work.filePath(QStringLiteral("drive"));
    MakeFile(mount, QStringLiteral("sub/f"), 7);
    TStartupContext context = Fixture.Context();
    context.Drives = {{mount, "/dev/sdz1", "ext4", "Data", TDriveKind::dkFixed, DriveValueEnumerate}};
    int picks = 0;
    QString picked = mount + QStringLiteral("/sub/../");  // cleaned, it is the mount point
    // Captures by reference, so a later change of picked is the answer of the next dialog.
    context.Scan.PickFolder = [&](QWidget*, const QString&) { return ++picks, picked; };
    int scans = 0;
    context.Scan.EngineCreated = [&](TNTFS_FILES&) { ++scans; };
    auto window = Fixture.Make(context);
    // The window has to be on screen to get the F5 key as a shortcut.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const int driveItem = 0, folderItem = FolderItemIndex(window.Scan().cbDrive);
    const QString driveCaption = window.Scan().cbDrive->itemText(driveItem);

    ClickScan(*window, folderItem);
    QVERIFY(WaitForScan(*window));
    // The dialog's answer cleans up to the mount point of a listed drive, so the box leaves the
    // folder item and selects the drive.
    QCOMPARE(window.Scan().cbDrive->currentIndex(), driveItem);
    QCOMPARE(window.Scanner().RootPath(), mount);
    QCOMPARE(window->windowTitle(), driveCaption + QStringLiteral(" - Tarvelo"));
    QCOMPARE(window.Scan().lblDriveSerial->text(), QStringLiteral("Data"));
    QCOMPARE(window.Scan().lblDrive->text(), QLatin1Char('[') + mount + QLatin1Char(']'));

    // F5 on the drive rescans it; on the folder item it rescans ScanRoot, found as the drive.
    QTest::keyClick(window.get(), Qt::Key_F5);
    QVERIFY(WaitForScan(*window));
    {
      // With its signals blocked the box changes its item without starting anything, so the next
      // scan is the one F5 asks for.
      const QSignalBlocker quiet(window.Scan().cbDrive);
      window.Scan().cbDrive->setCurrentIndex(folderItem);
    }
    QTest::keyClick(window.get(), Qt::Key_F5);
    QVERIFY(WaitForScan(*window));
    QCOMPARE(window.Scan().cbDrive->currentIndex(), driveItem);
    // One click and two F5 make three scans; the dialog opened for the click alone.
    QCOMPARE(scans, 3);
    QCOMPARE(picks, 1);

    // A folder below the drive stays a folder scan; F5 rescans it without the dialog.
    picked = mount + QStringLiteral("/sub");
    ClickScan(*window, folderItem);
    QVERIFY(WaitForScan(*window));
    QTest::keyClick(window.get(), Qt::Key_F5);
    QVERIFY(WaitForScan(*window));
    QCOMPARE(window.Scanner().RootPath(), picked);
    QCOMPARE(window.Scan().cbDrive->currentIndex(), folderItem);
    QCOMPARE(window->windowTitle(), picked + QStringLiteral(" - Tarvelo"));
    // The click and the F5 on the subfolder bring 3 to 5, and the click's dialog brings the picks
    // to 2.
    QCOMPARE(scans, 5);
    QCOMPARE(picks, 2);

    // A cancelled dialog changes nothing and puts the box back on the results' item.
    picked.clear();
    // An empty answer from PickFolder stands for a cancelled dialog. The drive is scanned first,
    // so there are results to keep: that is scan 6, and the click after it must not add a seventh.
    ClickScan(*window, driveItem);
    QVERIFY(WaitForScan(*window));
    ClickScan(*window, folderItem);
    QCOMPARE(scans, 6);
    QCOMPARE(window.Scan().cbDrive->currentIndex(), driveItem);
    QVERIFY(window.Scanner().Ready());
    QCOMPARE(window.Scanner().RootPath(), mount);
  }

  // The worker stops at its first record, Cancel is clicked, and only then is the worker released.
  // This order makes the cancel arrive mid-scan however fast the machine is.
  void CancelShowsThePartialResults() {
    THold hold;
    TStartupContext context = Fixture.Context();
    context.Scan.OpenDumpFile = [](QWidget*) { return NtfsFixture("basic.mft"); };
    context.Scan.EngineCreated = hold.Hook();
    auto window = Fixture.Make(context);
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(hold.WaitHeld());
    QTest::mouseClick(window.Scan().btnCancel, Qt::LeftButton);
    hold.Release();
    QVERIFY(WaitForScan(*window));
    QVERIFY2(window.Scan().lblStatus->text().endsWith(QStringLiteral(" seconds (canceled)")),
             qPrintable(window.Scan().lblStatus->text()));
    QVERIFY(window.Scanner().Ready());
    QVERIFY(window.Scanner().Root());
    // CancelWhileResultsAreBuiltIsNoCancel scans the same dump to its end and finds more than 300
    // files, so fewer than 300 shows that the scan really stopped early.
    QVERIFY(window.Scanner().Root()->TotalFiles() < 300);  // the whole image holds more
  }

  void CancelBeforeTheEngineExistsStopsTheScan() {
    // Declared before the window and so destroyed after it: the hook on the scan's thread uses
    // them by reference and may still be waiting when a failed check ends the test.
    QSemaphore created, release;
    TStartupContext context = Fixture.Context();
    const QString folder = Work.filePath(QStringLiteral("early"));
    MakeFile(folder, QStringLiteral("a/b/c"), 1);
    context.Scan.PickFolder = [folder](QWidget*, const QString&) { return folder; };
    context.Scan.EngineCreated = [&](TNTFS_FILES&) {
      created.release();
      // The time limit lets the scan's thread go on even if the test fails before it calls
      // release.
      release.tryAcquire(1, 20000);
    };
    auto window = Fixture.Make(context);
    ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
    // Polls with tryAcquire so that events are still processed; a blocking acquire would stop the
    // window's thread.
    QVERIFY(QTest::qWaitFor([&] { return created.tryAcquire(); }));
    QTest::mouseClick(window.Scan().btnCancel, Qt::LeftButton);
    release.release();
    QVERIFY(WaitForScan(*window));
    // Nothing listed: the root is the one folder not scanned.
    QCOMPARE(window.Scan().lblStatus->text().section(QLatin1Char(' '), 4),
             QStringLiteral("seconds (canceled), 1 folder not scanned"));
    QCOMPARE(window.TreeModel()->rowCount(window.TreeModel()->RootIndex()), 0);
    QCOMPARE(window.TreeModel()->MarkOf(0), TFolderMark::NotScanned);
  }

  void CancelWhileResultsAreBuiltIsNoCancel() {
    TStartupContext context = Fixture.Context();
    context.Scan.OpenDumpFile = [](QWidget*) { return NtfsFixture("basic.mft"); };
    auto window = Fixture.Make(context);
    // The status arrives from the scan's thread once Scan has returned; the job still runs.
    const auto status = window.ScanJob().OnStatus;
    // Wraps the window's own handler and calls it first, so the status line works as usual. The
    // text "Sorting file list..." marks the moment to click Cancel: the engine has finished, but
    // the job has not.
    window.ScanJob().OnStatus = [&](const QString& text) {
      status(text);
      if (text == QLatin1String("Sorting file list...")) {
        QVERIFY(window.Scanner().ScanRunning());
        QTest::mouseClick(window.Scan().btnCancel, Qt::LeftButton);
      }
    };
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(WaitForScan(*window));
    QVERIFY2(!window.Scan().lblStatus->text().contains(QStringLiteral("canceled")),
             qPrintable(window.Scan().lblStatus->text()));
    // The late click must not even mark the engine as cancelled, or complete results would be
    // reported as partial.
    QVERIFY(!window.Scanner().Engine()->Cancelled);
    QVERIFY(window.Scanner().Root()->TotalFiles() > 300);  // complete
  }

  void F5AndCloseWhileAScanIsHeld() {
    THold hold;
    int scans = 0;
    TStartupContext context = Fixture.Context();
    context.Scan.OpenDumpFile = [](QWidget*) { return NtfsFixture("basic.mft"); };
    const auto holding = hold.Hook();
    // Counts the scan, then passes the engine on to the hold, as EngineCreated takes one callback.
    context.Scan.EngineCreated = [&](TNTFS_FILES& engine) {
      ++scans;
      holding(engine);
    };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(hold.WaitHeld());
    QTest::keyClick(window.get(), Qt::Key_F5);
    window.Actions()->actScan->trigger();  // disabled: nothing happens
    // close returns false because a scan is running, and the window stays visible. The request is
    // not lost: after the release the window hides without a second call, which the wait below
    // checks.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    hold.Release();
    QVERIFY(QTest::qWaitFor([&] { return !window->isVisible(); }));
    QVERIFY(!window.Scanner().ScanRunning());
    QCOMPARE(scans, 1);
  }

  void DestroyingTheWindowStopsAHeldScan() {
    THold hold;
    TStartupContext context = Fixture.Context();
    context.Scan.OpenDumpFile = [](QWidget*) { return NtfsFixture("basic.mft"); };
    context.Scan.EngineCreated = hold.Hook();
    auto window = Fixture.Make(context);
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(hold.WaitHeld());
    // reset blocks this thread until the scan's thread ends, so the release has to come from
    // another one. The delay of 100 ms lets the destructor meet a worker that is still held.
    std::thread later([&] {
      QThread::msleep(100);
      hold.Release();
    });
    window.reset();  // waits for the scan's thread, which the cancel ends early
    // A std::thread destroyed while joinable ends the program, and this one uses hold, which must
    // outlive it.
    later.join();
  }

  // Every failed scan says "Error: " and its reason in the status line; one of a file the user
  // has just chosen also answers with a message box that gives the whole reason.
  void BadInputEndsInAClearMessage_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("status");   // how the status line starts
    QTest::addColumn<bool>("box");         // a message box with the status line's reason
    QTest::addColumn<QString>("message");  // another message box, if any

    const QString dumpItem = QStringLiteral("<MFT file>");
    const QString boot = Work.filePath(QStringLiteral("boot-then-garbage.img"));
    QVERIFY(WriteDamagedImage(boot));
    const QString zeros = Work.filePath(QStringLiteral("zeros.MFT"));
    MakeFile(Work.path(), QStringLiteral("zeros.MFT"), 64 * 1024);
    const QString empty = Work.filePath(QStringLiteral("empty.MFT"));
    MakeFile(Work.path(), QStringLiteral("empty.MFT"), 0);
    const QString text = Work.filePath(QStringLiteral("notes.txt"));
    std::ofstream(PathBytes(text)) << "no MFT in here\n";
    const QString ncdu = Work.filePath(QStringLiteral("broken.json"));
    // The text breaks off after "asize": so the parser meets the end of the file where a number
    // should be.
    std::ofstream(PathBytes(ncdu)) << R"([1,2,{},[{"name":"/x"},{"name":"a","asize":)";
    const QString fifo = Work.filePath(QStringLiteral("pipe"));
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The row
    // checks that the scan ends with an error instead of waiting.
    QVERIFY(::mkfifo(PathBytes(fifo).c_str(), 0600) == 0);
    const QString cut = Work.filePath(QStringLiteral("cut.img"));
    {
      QFile image(NtfsFixture("basic.img"));
      QFile out(cut);
      QVERIFY(image.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
      out.write(image.read(1000000));  // inside its MFT
    }
    const QString noRecord = QStringLiteral("Error: No MFT record could be read from ");
    // Plain string literals are stored as QString by the test data's << operator, so they fit the
    // QString columns. An empty last value means that no other message box is expected.
    QTest::newRow("NTFS boot sector, then garbage")
        << dumpItem << boot << "Error: Could not decode first MFT record!" << true << "";
    QTest::newRow("image cut short") << dumpItem << cut << "Error: Could not read " << true << "";
    QTest::newRow("dump of zeros") << dumpItem << zeros << noRecord + zeros << true << "";
    QTest::newRow("empty file") << dumpItem << empty << noRecord + empty << true << "";
    QTest::newRow("no dump at all") << dumpItem << text << noRecord + text << true << "";
    QTest::newRow("broken ncdu export") << dumpItem << ncdu << "Error: Invalid ncdu export at byte " << true << "";
    QTest::newRow("FIFO") << dumpItem << fifo << "Error: " << true << "";
    // No scan starts for a missing file: the status stays at "Ready..." and the box has a text of
    // its own, so box is false and message is set.
    QTest::newRow("missing dump") << dumpItem << Work.filePath(QStringLiteral("gone.MFT")) << "Ready..." << false
                                  << "File not found";
    QTest::newRow("vanished folder") << QStringLiteral("<Select Directory...>")
                                     << Work.filePath(QStringLiteral("vanished")) << "Error: Could not read the folder "
                                     << false << "";
  }
  void BadInputEndsInAClearMessage() {
    QFETCH(QString, item);
    QFETCH(QString, source);
    QFETCH(QString, status);
    QFETCH(bool, box);
    QFETCH(QString, message);
    // The list belongs to the shared fixture, so boxes from an earlier row would otherwise count
    // in this one.
    Fixture.Errors.clear();
    TStartupContext context = Fixture.Context();
    context.Scan.OpenDumpFile = [source](QWidget*) { return source; };
    context.Scan.PickFolder = [source](QWidget*, const QString&) { return source; };
    auto window = Fixture.Make(context);
    ClickScan(*window, ItemIndex(*window, item));
    QVERIFY(WaitForScan(*window));
    QTest::qWait(1);  // messages are shown once the current event is done
    const QString shown = window.Scan().lblStatus->text();
    QVERIFY2(shown.startsWith(status), qPrintable(shown));
    QStringList boxes;
    // The box repeats the status without its first 7 characters, "Error: ".
    if (box) boxes << shown.mid(int(std::strlen("Error: ")));
    if (!message.isEmpty()) boxes << message;
    // Compares the whole list, so an unexpected extra box fails the row as well as a missing one.
    QCOMPARE(Fixture.Errors, boxes);
    QVERIFY(!window.Scanner().Ready());
    QVERIFY(!window.Scanner().Root());
    QCOMPARE(window.TreeModel()->rowCount(), 0);
    // The row for the missing dump is left out of this check, as its status does not start with
    // "Error".
    if (status.startsWith(QLatin1String("Error"))) QVERIFY(!window.Scanner().Engine());
    // The window stays usable.
    QVERIFY(window.Scan().btnScan->isVisibleTo(window.get()));
    QVERIFY(window.Scan().btnScan->isEnabled());
    QVERIFY(window.Scan().cbDrive->isEnabled());
    QVERIFY(window.Actions()->actScan->isEnabled());
    QVERIFY(window.Search().panSearch->isEnabled());
  }

  // F5 after the scanned folder went away: an error in the status line, whose tooltip gives
  // the whole text; no box (no file was chosen).
  void RemovedRootAfterF5() {
    const QString folder = Work.filePath(QStringLiteral("removed/root"));
    MakeFile(folder, QStringLiteral("sub/f"), 3);
    Fixture.Errors.clear();
    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [folder](QWidget*, const QString&) { return folder; };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
    QVERIFY(WaitForScan(*window));
    QVERIFY(window.Scanner().Ready());
    QVERIFY(QDir(folder).removeRecursively());
    QTest::keyClick(window.get(), Qt::Key_F5);
    QVERIFY(WaitForScan(*window));
    // Message boxes come after the current event, so without this turn of the event loop the check
    // for an empty list would pass too early.
    QTest::qWait(1);
    const QString expected =
        QStringLiteral("Error: Could not read the folder %1: No such file or directory").arg(folder);
    TElidedLabel* status = window.Scan().lblStatus;
    QCOMPARE(status->text(), expected);
    QVERIFY(Fixture.Errors.isEmpty());
    QVERIFY(!window.Scanner().Ready());
    // The label cuts the long text for display, while text() still returns all of it. The tooltip
    // matters just in this state, so the test first makes sure of it.
    QVERIFY(status->IsElided());
    // No mouse rests on the label, so the help event is sent by hand.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), status->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(status, &help);
    QCOMPARE(QToolTip::text(), expected);
  }

  void FailureInTheHandOverLeavesNoHalfResults() {
    const QString mount = Work.filePath(QStringLiteral("handover"));
    MakeFile(mount, QStringLiteral("f"), 5);
    TStartupContext context = Fixture.Context();
    context.Drives = {{mount, "/dev/sdz1", "ext4", "Data", TDriveKind::dkFixed, DriveValueEnumerate}};
    // The query fails once, when the results take the volume's used space.
    auto failNext = std::make_shared<std::atomic<bool>>(false);
    // Armed when the engine is created, so disk space queries made before that, such as those
    // while the window is built, still succeed.
    context.Scan.EngineCreated = [failNext](TNTFS_FILES&) { *failNext = true; };
    context.Scan.DiskSpace = [failNext](const QString&) {
      // exchange reads the flag and clears it in one step: the first query after arming gets true
      // and throws, the next gets false and returns 1000 and 400.
      if (failNext->exchange(false)) throw std::runtime_error("the volume went away");
      return TDiskSpace{1000, 400};
    };
    auto window = Fixture.Make(context);
    ClickScan(*window, 0);
    QVERIFY(WaitForScan(*window));
    QCOMPARE(window.Scan().lblStatus->text(), QStringLiteral("Error: the volume went away"));
    // The scan itself succeeded, but the results must be dropped as a whole: no engine, no root
    // and no rows may remain from it.
    QVERIFY(!window.Scanner().Ready());
    QVERIFY(!window.Scanner().Engine());
    QVERIFY(!window.Scanner().Root());
    QCOMPARE(window.TreeModel()->rowCount(), 0);
    QVERIFY(window.Scan().btnScan->isVisibleTo(window.get()));
    QVERIFY(window.Actions()->actScan->isEnabled());
  }

  void CommandLineFolderIsScannedOnce() {
    const QString folder = Work.filePath(QStringLiteral("cmdline"));
    MakeFile(folder, QStringLiteral("f"), 3);
    int scans = 0;
    TStartupContext context = Fixture.Context({folder});
    context.Scan.EngineCreated = [&](TNTFS_FILES&) { ++scans; };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Nothing is clicked: showing the window is enough to start the scan of the folder from the
    // command line.
    QVERIFY(QTest::qWaitFor([&] { return window.Scanner().Ready(); }));
    QCOMPARE(window.Scanner().RootPath(), folder);
    QCOMPARE(window.Scan().cbDrive->currentIndex(), FolderItemIndex(window.Scan().cbDrive));
    // Activation comes back after a dialog: no second scan.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(window.get());
    // Hiding and showing gives the window a second show event, another occasion on which the
    // folder must not be scanned again.
    window->hide();
    window->show();
    // Leaves time for a wrongly started scan to reach EngineCreated and raise the counter.
    QTest::qWait(50);
    QCOMPARE(scans, 1);
  }

  void MissingCommandLineFolderGetsAStatusMessage() {
    int scans = 0;
    const QString missing = Work.filePath(QStringLiteral("not-there"));
    TStartupContext context = Fixture.Context({missing});
    context.Scan.EngineCreated = [&](TNTFS_FILES&) { ++scans; };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Retries while events are processed, since the message need not be there as soon as the
    // window is exposed.
    QTRY_COMPARE(window.Scan().lblStatus->text(), QStringLiteral("Not a folder: ") + missing);
    QCOMPARE(scans, 0);
  }

  void NonUtf8CommandLineFolder() {
    // The name's bytes are not UTF-8: the lossless form reaches the same folder.
    const QByteArray name = QByteArray("caf\xe9");
    // Byte E9 opens a sequence of three bytes in UTF-8, and nothing follows it here. The path is
    // therefore put together from bytes and made with mkdir, not with QDir.
    const std::string bytes = PathBytes(Work.path()) + "/" + name.toStdString();
    QVERIFY(::mkdir(bytes.c_str(), 0755) == 0);
    std::ofstream(bytes + "/f") << "eleven byte";
    // The arrays own the writable text that argv points to, so they have to live until FromProcess
    // has run.
    QByteArray arg0 = "/opt/tarvelo/tarvelo", arg1 = QByteArray::fromStdString(bytes);
    char* argv[] = {arg0.data(), arg1.data()};
    TStartupContext context = Fixture.Context();
    context.CmdLine = TCmdLine::FromProcess(2, argv);
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(QTest::qWaitFor([&] { return window.Scanner().Ready(); }));
    // Compares bytes, not QString texts: the path must convert back to exactly the name on the
    // disk.
    QCOMPARE(PathBytes(window.Scanner().RootPath()), bytes);
    // The file's text, "eleven byte", is 11 characters long with no line end, so the total shows
    // that the folder's content was really reached.
    QCOMPARE(window.Scanner().Root()->TotalSize(), 11u);
    window.reset();
    ::unlink((bytes + "/f").c_str());  // QDir cannot name it to remove it
    ::rmdir(bytes.c_str());
  }
};

// Creates the application object and runs the private slots in the order of their declaration. The
// moc file is included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(ScanTest)
#include "ScanTest.moc"
