// The Scan command through the real window: every kind of source, the drive box's mount-point
// lookup, F5, Cancel, a close during a scan, bad input and the command-line folder.
#include "ScanFixture.h"
#include "TextConv.h"

#include <QHeaderView>
#include <QSignalSpy>

using namespace tarvelo;

namespace {

// The root's total as the engine alone sums it.
uint64_t EngineRootTotal(TSourceKind kind, const QString& path) {
  auto engine = CreateEngine(PathBytes(path), kind);
  engine->Scan();
  engine->ComputeTotals(false);
  const TFileEntry* root = engine->Directories.Find(5);
  return root ? root->TotalSize : 0;
}

}  // namespace

class ScanTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;

private slots:
  void Sources_data() {
    QTest::addColumn<QString>("item");       // the drive-box item chosen
    QTest::addColumn<QString>("source");     // the folder picked or the file opened
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("scanning");   // the status while the scan runs
    QTest::addColumn<QString>("scanRoot");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qulonglong>("rootSize");

    const QString folder = Work.filePath(QStringLiteral("tree"));
    MakeFile(folder, QStringLiteral("a/x"), 10);
    MakeFile(folder, QStringLiteral("a/y"), 20);
    MakeFile(folder, QStringLiteral("z"), 100);
    const QString mount = Work.filePath(QStringLiteral("mnt"));
    MakeFile(mount, QStringLiteral("data"), 5);
    const QString listing = QStringLiteral("Scanning for files and folders...");
    const QString mft = QStringLiteral("Scanning MFT for files and folders...");
    const QString dumpItem = QStringLiteral("<MFT file>");
    const QString folderItem = QStringLiteral("<Select Directory...>");
    const QString driveCaption = QStringLiteral("[%1] Data (ext4, sdz1)").arg(mount);
    const QString nist = SharedFixture("nist-dfr-16.MFT");
    const QString xw = SharedFixture("xw.MFT");
    const QString image = NtfsFixture("basic.img");
    // A scan made elsewhere by ncdu: its paths are never looked up here.
    const QString ncdu = Work.filePath(QStringLiteral("server.json"));
    QFile json(ncdu);
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write("[1,2,{\"progname\":\"ncdu\"},\n[{\"name\":\"/srv/data\",\"asize\":4096},\n"
               "{\"name\":\"a\",\"asize\":1000},[{\"name\":\"b\"},{\"name\":\"c\",\"asize\":234}]]]\n");
    json.close();
    // The drive's root shows the volume's used space (TDiskSpace below: 1000 - 400).
    QTest::newRow("folder") << folderItem << folder << false << listing << folder << folder << 130ull;
    QTest::newRow("drive listed") << driveCaption << QString() << false << listing << mount << driveCaption << 600ull;
    QTest::newRow("NTFS drive, no rights") << QStringLiteral("[%1] Win (NTFS, sdz2)").arg(mount) << QString()
                                          << false << listing << mount << QStringLiteral("[%1] Win (NTFS, sdz2)").arg(mount) << 600ull;
    QTest::newRow("dump") << dumpItem << nist << false << listing << QString() << dumpItem
                          << qulonglong(EngineRootTotal(TSourceKind::Dump, nist));
    QTest::newRow("damaged dump") << dumpItem << xw << false << listing << QString() << dumpItem
                                  << qulonglong(EngineRootTotal(TSourceKind::Dump, xw));
    QTest::newRow("NTFS image") << dumpItem << image << false << mft << QString() << dumpItem
                                << qulonglong(EngineRootTotal(TSourceKind::Volume, image));
    QTest::newRow("ncdu export") << dumpItem << ncdu << false << listing << QString() << dumpItem
                                 << 1234ull;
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
    context.CanReadVolume = [admin](const TDriveItem&) { return admin; };
    context.PickFolder = [source](QWidget*, const QString&) { return source; };
    context.OpenDumpFile = [source](QWidget*) { return source; };
    context.DiskSpace = [](const QString&) { return TDiskSpace{1000, 400}; };
    auto window = Fixture.Make(context);

    ClickScan(*window, ItemIndex(*window, item));
    QCOMPARE(window->Scan.lblStatus->text(), scanning);
    QVERIFY(window->Scan.btnCancel->isVisibleTo(window.get()));
    QVERIFY(!window->Scan.cbDrive->isEnabled());
    QVERIFY(!window->Actions->actScan->isEnabled());
    QVERIFY(WaitForScan(*window));

    QVERIFY2(window->Scan.lblStatus->text().startsWith(QStringLiteral("Scan complete in ")),
             qPrintable(window->Scan.lblStatus->text()));
    QVERIFY(!window->Scan.lblStatus->text().endsWith(QStringLiteral("(canceled)")));
    QCOMPARE(window->ScanRoot, scanRoot);
    QCOMPARE(window->windowTitle(), caption + QStringLiteral(" - Tarvelo"));
    QVERIFY(window->ResultsReady);
    QVERIFY(window->ScanEngine);
    QVERIFY(window->RootEntry);
    QCOMPARE(window->RootEntry, window->TreeModel->Nodes().Entry(0));
    QCOMPARE(qulonglong(window->RootEntry->TotalSize), rootSize);
    QVERIFY(window->vst->isExpanded(window->TreeModel->RootIndex()));
    QVERIFY(window->Scan.btnScan->isVisibleTo(window.get()));
    QVERIFY(window->Scan.btnCancel->isHidden());
    QVERIFY(window->Scan.cbDrive->isEnabled());
    QVERIFY(window->Actions->actScan->isEnabled());
    QVERIFY(window->Actions->actCopyPath->isEnabled());
    QCOMPARE(window->Scan.ProgressBar1->value(), 100);
    QVERIFY(Fixture.Errors.isEmpty());
  }
};

QTEST_MAIN(ScanTest)
#include "ScanTest.moc"
