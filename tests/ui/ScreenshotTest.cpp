// Writes pictures of the main window under the build folder, for people to look at: its pages,
// scanned trees (an imported ncdu export among them), the status line of a cancelled and of
// failed scans, the file view (its rows' looks, the search) and an MFT dump (the save dialog,
// its progress, its messages). Nothing about the pixels is asserted.
#include "DisabledIconStyle.h"
#include "EntryNameText.h"
#include "IconTheme.h"
#include "NcduExport.h"
#include "ScanFixture.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <thread>

#include <cstdio>
#include <QTest>

using namespace tarvelo;

namespace {

constexpr QSize ShotSize(1280, 800);

QString ShotPath(const char* name) {
  const QString folder = QStringLiteral(TARVELO_SCREENSHOT_DIR);
  QDir().mkpath(folder);
  return QDir(folder).filePath(QLatin1String(name));
}

bool Save(TfrmTarveloMain& window, const char* name) {
  QTest::qWait(50);
  return window.grab().save(ShotPath(name));
}

// Expands the first rows whose Folder text starts with each of the names, one below the other.
QModelIndex ExpandPath(const TWindowProbe& window, const QStringList& names) {
  QModelIndex at = window.TreeModel()->RootIndex();
  for (const QString& name : names) {
    const QModelIndex parent = at;
    for (int row = 0; row < window.TreeModel()->rowCount(parent); ++row) {
      const QModelIndex child = window.TreeModel()->index(row, 0, parent);
      if (child.data().toString().startsWith(name)) {
        at = child;
        break;
      }
    }
    window.vst()->expand(at);
  }
  return at;
}

// Once a modal dialog of type T is up: saves its picture, then hands it to done.
template <class T>
void WhenModal(const char* name, std::function<void(T*)> done) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, name, done] {
    T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    QTest::qWait(100);
    dialog->grab().save(ShotPath(name));
    done(dialog);
  });
  poll->start(50);
}

// As the user answers the save dialog: the name typed in, then Return.
void TypeFileName(QFileDialog* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!edit) return dialog->reject();
  edit->setText(name);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class ScreenshotTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;

  TTestWindow Shown(TStartupContext context) {
    auto window = Fixture.Make(std::move(context));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    window->resize(ShotSize);  // larger than the test's screen, which the first show fits
    window.Pages()->setCurrentWidget(window.tsTree());
    return window;
  }

private slots:
  void initTestCase() {
    QApplication::setStyle(new TDisabledIconStyle);
    EnsureIconTheme();
  }

  void MainWindowPages() {
    auto window = Shown(Fixture.Context());
    const char* names[] = {"main-window-tree.png", "main-window-files.png", "main-window-about.png"};
    for (int page = 0; page < 3; ++page) {
      window.Pages()->setCurrentIndex(page);
      QVERIFY(Save(*window, names[page]));
    }
  }

  void ScannedFolder() {
    // A few levels with different shares, so that the bars of several levels show.
    const QString folder = Work.filePath(QStringLiteral("Projects"));
    MakeFile(folder, QStringLiteral("video/holiday.mkv"), 700'000'000);
    MakeFile(folder, QStringLiteral("video/clips/a.mp4"), 90'000'000);
    MakeFile(folder, QStringLiteral("video/clips/b.mp4"), 60'000'000);
    MakeFile(folder, QStringLiteral("video/clips/old/c.avi"), 30'000'000);
    MakeFile(folder, QStringLiteral("photos/2023/img1.jpg"), 3'000'000);
    MakeFile(folder, QStringLiteral("photos/2023/img2.jpg"), 2'500'000);
    MakeFile(folder, QStringLiteral("photos/2023/img3.jpg"), 2'000'000);
    MakeFile(folder, QStringLiteral("photos/2023/img4.png"), 1'000'000);
    MakeFile(folder, QStringLiteral("photos/2023/img5.png"), 500'000);
    MakeFile(folder, QStringLiteral("code/main.cpp"), 12'000);
    MakeFile(folder, QStringLiteral("code/.git/config"), 300);
    MakeFile(folder, QStringLiteral("notes.txt"), 4'000);
    MakeFile(folder, QStringLiteral("README"), 1'000);
    TStartupContext context = Fixture.Context({folder});
    auto window = Shown(context);
    QVERIFY(WaitForScan(*window));
    ExpandPath(*window, {QStringLiteral("video"), QStringLiteral("clips"), QStringLiteral("old")});
    ExpandPath(*window, {QStringLiteral("photos"), QStringLiteral("2023"), QStringLiteral("[")});
    ExpandPath(*window, {QStringLiteral("code")});
    QVERIFY(Save(*window, "tree-folder-scan.png"));
  }

  void ScannedWindowsDump() {
    TStartupContext context = Fixture.Context();
    const QString dump = UnpackedFixture("tdungan.MFT");
    if (!QFileInfo::exists(dump)) QSKIP("the unpacked tdungan dump is missing");
    context.Scan.OpenDumpFile = [dump](QWidget*) { return dump; };
    auto window = Shown(context);
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(WaitForScan(*window));
    // WINDOWS holds hidden folders, hidden and compressed ones, and one whose files (a group)
    // are compressed.
    ExpandPath(*window, {QStringLiteral("WINDOWS"), QStringLiteral("$NtServicePackUninstall$"), QStringLiteral("[")});
    window.vst()->scrollTo(ExpandPath(*window, {QStringLiteral("WINDOWS")}), QAbstractItemView::PositionAtTop);
    QVERIFY(Save(*window, "tree-windows-dump.png"));
  }

  void ScannedNcduExport() {
    // The export of a fixture dump, opened as a scan made elsewhere, then the same cut short.
    auto engine = TNTFS_FILES::CreateForFile(PathBytes(NtfsFixture("basic.mft")));
    engine->Scan();
    engine->ComputeTotals(false);
    QString file = Work.filePath(QStringLiteral("basic.json"));
    std::FILE* out = std::fopen(PathBytes(file).c_str(), "wb");
    QVERIFY(out && WriteNcduExport(*engine, out, {"test", 0}));
    const long size = std::ftell(out);
    std::fclose(out);
    TStartupContext context = Fixture.Context();
    context.Scan.OpenDumpFile = [&file](QWidget*) { return file; };
    auto window = Shown(context);
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(WaitForScan(*window));
    ExpandPath(*window, {QStringLiteral("links"), QStringLiteral("many"), QStringLiteral("[")});
    QVERIFY(Save(*window, "tree-ncdu-import.png"));

    QVERIFY(QFile::resize(file, size / 2));
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(WaitForScan(*window));
    QVERIFY(Save(*window, "status-ncdu-malformed.png"));
  }

  void FileView() {
    const QString folder = Work.filePath(QStringLiteral("Media"));
    MakeFile(folder, QStringLiteral("video/holiday.mkv"), 700'000'000);
    MakeFile(folder, QStringLiteral("video/clips/a.mp4"), 90'000'000);
    MakeFile(folder, QStringLiteral("video/clips/b.mp4"), 60'000'000);
    MakeFile(folder, QStringLiteral("photos/img1.jpg"), 3'000'000);
    MakeFile(folder, QStringLiteral("photos/img2.png"), 1'000'000);
    MakeFile(folder, QStringLiteral("photos/.thumbnails.db"), 800'000);
    MakeFile(folder, QStringLiteral("docs/report.pdf"), 400'000);
    MakeFile(folder, QStringLiteral("docs/notes.txt"), 40'000);
    MakeFile(folder, QStringLiteral("docs/archive.zip"), 20'000);
    MakeFile(folder, QStringLiteral(".profile"), 3'000);
    MakeFile(folder, QStringLiteral("README"), 1'000);
    auto window = Shown(Fixture.Context({folder}));
    QVERIFY(WaitForScan(*window));
    window.Pages()->setCurrentWidget(window.tsFiles());
    QTRY_VERIFY(window.FileView().Built() && !window.FileView().Busy());
    QVERIFY(Save(*window, "files-folder-scan.png"));

    // Compressed, hidden and compressed, deleted since the scan; a file larger than the total
    // that counts as 100 %.
    for (TFileEntry* e : window.FilesModel()->Rows()) {
      const QString name = ToQString(e->NameView());
      if (name == "notes.txt" || name == "archive.zip") e->Attributes |= 0x800;
      if (name == ".thumbnails.db") e->Attributes |= 0x800;
      if (name == "b.mp4" || name == "report.pdf") e->Deleted = 1;
    }
    window.Scanner().Root()->Totals().TotalSize = 600'000'000;
    window.vstFiles()->viewport()->update();
    QVERIFY(Save(*window, "files-row-states.png"));

    window.vstFiles()->setFocus();
    QTest::keyClicks(window.vstFiles(), "mp4");  // typed into the list: the search box takes it
    QTRY_COMPARE(window.Search().lblTotFiles->text(), QStringLiteral("(2 files)"));
    QVERIFY(Save(*window, "files-search.png"));
    window.Search().edFileSearch->setText(QStringLiteral("*.p?g; *.zip;*.pdf"));
    window.Search().rbMatchFilename->click();
    window.Search().cbMaxFiles->setCurrentIndex(0);
    QTRY_COMPARE(window.Search().lblTotFiles->text(), QStringLiteral("(3 files)"));
    QTest::mouseClick(window.vstFiles()->header()->viewport(), Qt::LeftButton, {},
                      QPoint(window.vstFiles()->header()->sectionViewportPosition(0) + 20, 8));
    QVERIFY(Save(*window, "files-wildcard-by-name.png"));
  }

  void DumpMftFile() {
    TStartupContext context = Fixture.Context();
    const QString image = NtfsFixture("basic.img");
    const QString cut = Work.filePath(QStringLiteral("cut.img"));
    QVERIFY(QFile::copy(image, cut) && QFile::resize(cut, 1 << 20));
    context.Drives = {{"/mnt/win", image, "NTFS", "Windows", TDriveKind::dkFixed, DriveValueMft},
                      {"/mnt/cut", cut, "NTFS", "Cut", TDriveKind::dkFixed, DriveValueMft}};
    context.Scan.CanDumpVolume = [](const TDriveItem&) { return true; };
    context.MessageHook = {};  // the real boxes, closed below
    auto window = Shown(context);
    std::atomic<bool> release{false};
    window.SetDumpProgressHook([&](uint64_t written) {
      if (written < 1'500'000) return;
      for (int ms = 0; ms < 60000 && !release; ms += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const QString target = Work.filePath(QStringLiteral("basic.MFT"));
    WhenModal<QFileDialog>("dump-save-dialog.png", [&](QFileDialog* dialog) { TypeFileName(dialog, target); });
    window.Menu().mnuDumpMftFile->trigger();
    QTRY_VERIFY(window.Scan().pbProgress->value() > 30);
    QVERIFY(Save(*window, "dump-progress.png"));
    WhenModal<QMessageBox>("dump-complete-message.png", [](QMessageBox* box) { box->accept(); });
    release = true;
    QTRY_COMPARE(window.Scan().lblStatus->text(), QStringLiteral("MFT data dump complete."));
    QVERIFY(Save(*window, "dump-complete.png"));

    window.Scan().cbDrive->setCurrentIndex(1);  // a volume cut short
    WhenModal<QFileDialog>("dump-save-dialog-again.png", [&](QFileDialog* dialog) {
      TypeFileName(dialog, Work.filePath(QStringLiteral("cut.MFT")));
    });
    WhenModal<QMessageBox>("dump-error-message.png", [](QMessageBox* box) { box->accept(); });
    window.Menu().mnuDumpMftFile->trigger();
    QTRY_VERIFY(window.Scan().lblStatus->text().startsWith(QStringLiteral("Error: ")));
    QVERIFY(Save(*window, "dump-error.png"));

    Fixture.Admin = true;
    window.Scan().cbDrive->setCurrentIndex(window.Scan().cbDrive->findText(QStringLiteral("<MFT file>")));
    WhenModal<QMessageBox>("dump-not-ntfs-message.png", [](QMessageBox* box) { box->accept(); });
    window.Menu().mnuDumpMftFile->trigger();
    Fixture.Admin = false;
  }

  void CancelledAndFailedScans() {
    THold hold;
    TStartupContext context = Fixture.Context();
    QString file = NtfsFixture("basic.mft");
    context.Scan.OpenDumpFile = [&file](QWidget*) { return file; };
    context.Scan.EngineCreated = hold.Hook();
    auto window = Shown(context);
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(hold.WaitHeld());
    QTest::mouseClick(window.Scan().btnCancel, Qt::LeftButton);
    hold.Release();
    QVERIFY(WaitForScan(*window));
    QVERIFY(Save(*window, "status-cancelled.png"));

    // An NTFS boot sector, then nothing that decodes.
    file = Work.filePath(QStringLiteral("damaged.img"));
    QVERIFY(WriteDamagedImage(file));
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(WaitForScan(*window));
    QVERIFY(Save(*window, "status-failed.png"));
  }
};

TARVELO_TEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
