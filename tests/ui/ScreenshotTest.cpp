// Writes pictures of the main window under the build folder, for people to look at: its pages,
// scanned trees (an imported ncdu export among them), the status line of a cancelled and of
// failed scans, the file view (its rows' looks, the search) and an MFT dump (the save dialog,
// its progress, its messages). Each picture is checked for what it should show: each page its
// own widgets; the share bars filled as far as the files' sizes say, in their level's colour,
// one a row; the names' colours of hidden, compressed and deleted items; the status line, the
// progress bar's fill, the icon and text of each message. Colours are compared with a tolerance
// and lengths within two pixels, so that other fonts pass; no text is compared pixel by pixel.
#include "ColumnTable.h"
#include "DisabledIconStyle.h"
#include "EntryNameText.h"
#include "IconTheme.h"
#include "NcduExport.h"
#include "PictureChecks.h"
#include "ScanFixture.h"
#include "TestHome.h"
#include "TreeRows.h"
#include "TreeView.h"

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

// Window size in device-independent pixels; on a scaled screen grab() gives a larger image.
constexpr QSize ShotSize(1280, 800);

// Makes the folder on each call, since any picture may be the first one written; mkpath also
// succeeds when the folder is already there.
QString ShotPath(const char* name) {
  const QString folder = QStringLiteral(TARVELO_SCREENSHOT_DIR);
  QDir().mkpath(folder);
  return QDir(folder).filePath(QLatin1String(name));
}

// The picture, saved; null when it could not be.
QImage Save(TfrmTarveloMain& window, const char* name) {
  QTest::qWait(50);
  const QPixmap shot = window.grab();
  return shot.save(ShotPath(name)) ? PictureOf(shot) : QImage();
}

// The bar of the tree's row at path in its Percent column, in the colour of the row's level.
TShownBar TreeBar(const QImage& shot, const TTestWindow& window, const QStringList& path) {
  const QModelIndex row = TreeRow(window, path).siblingAtColumn(colPercent);
  return BarIn(shot, CellInWindow(window.vst(), row, window.get()), LevelBarColours[path.size() % 6]);
}

// The share bars the view's Percent column shows, one a painted row.
int BarsShown(const QImage& shot, const TTestWindow& window, QTreeView* view, int column) {
  const QRect list = InWindow(view->viewport(), window.get());
  const int x = list.left() + view->header()->sectionViewportPosition(column) + view->header()->sectionSize(column) - 2;
  return BarsDown(shot, x, list.top(), list.bottom());
}

// Where the name of the tree's row at path is written: right of its arrow and picture.
QRect TreeNameText(const TTestWindow& window, const QStringList& path) {
  const QRect cell = CellInWindow(window.vst(), TreeRow(window, path), window.get());
  const QRect content = TreeRowPlace(cell, int(path.size()), TreeContentKeep(window.vst()->fontMetrics())).Content;
  return content.adjusted(CellTextMargin + PictureIndent, 0, 0, 0);
}

// The share of the progress bar's groove that the chunk fills, from its middle row.
double ProgressShown(const QImage& shot, const TTestWindow& window) {
  const QRect bar = InWindow(window.Scan().pbProgress, window.get()).adjusted(2, 0, -2, 0);
  int filled = 0;
  for (int x = bar.left(); x <= bar.right(); ++x) {
    const QColor c = At(shot, x, bar.center().y());
    filled += c.blue() - c.red() > 60;
  }
  return filled * 100.0 / bar.width();
}

// The cell of the file view's row of the file named name, in the picture.
QRect FileCell(const TTestWindow& window, const QString& name, int column) {
  const auto& rows = window.FilesModel()->Rows();
  for (int row = 0; row < int(rows.size()); ++row)
    if (ToQString(rows[row]->NameView()) == name)
      return CellInWindow(window.vstFiles(), window.FilesModel()->index(row, column), window.get());
  return {};
}

// Where the file view writes the name in a cell: right of the icon's place.
QRect FileNameText(const QRect& cell) { return cell.adjusted(CellTextMargin + PictureIndent, 0, 0, 0); }

// Whether the label shows text: pixels of its text colour in its place.
bool LabelShown(const QImage& shot, const TTestWindow& window, const QWidget* label) {
  return CountNear(shot, InWindow(label, window.get()), label->palette().color(QPalette::WindowText), 60) > 10;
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

// Once a modal dialog of type T is up: saves its picture into shot and its file, then hands
// the dialog to done.
template <class T>
void WhenModal(const char* name, QImage& shot, std::function<void(T*)> done) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, name, &shot, done] {
    T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    QTest::qWait(100);
    const QPixmap picture = dialog->grab();
    if (picture.save(ShotPath(name))) shot = PictureOf(picture);
    done(dialog);
  });
  poll->start(50);
}

// The pixels of a message box's icon in its kind's colour, in a picture of the box.
int BoxIconPixels(const QImage& shot, const QMessageBox* box, QMessageBox::Icon kind) {
  return shot.isNull() ? -1 : IconPixels(shot, IconArea(box, box), kind);
}

// As the user answers the save dialog: the name typed in, then Return.
void TypeFileName(QFileDialog* dialog, const QString& name) {
  // The object name of the name field in Qt's own, non-native dialog. If it is not found the
  // dialog is rejected, so that it does not stay open and block its caller.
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
  // Runs before the tests, so the style and the icon theme are in place when the first window is
  // made. QApplication takes ownership of the style.
  void initTestCase() {
    QApplication::setStyle(new TDisabledIconStyle);
    EnsureIconTheme();
  }

  void MainWindowPages() {
    auto window = Shown(Fixture.Context());
    const char* names[] = {"main-window-tree.png", "main-window-files.png", "main-window-about.png"};
    // What only the page's own widgets paint there: the tree's header, the search panel, the logo.
    QWidget* own[] = {window.vst()->header(), window.Search().panSearch, window.About().imAboutLogo};
    QWidget* pages[] = {window.tsTree(), window.tsFiles(), window.tsAbout()};
    QImage shots[3];
    for (int page = 0; page < 3; ++page) {
      window.Pages()->setCurrentWidget(pages[page]);
      shots[page] = Save(*window, names[page]);
      QVERIFY(!shots[page].isNull());
      QVERIFY2(ColoursIn(shots[page], InWindow(own[page], window.get())) > 8, names[page]);
      QVERIFY2(ShowsWidget(shots[page], own[page], window.get()), names[page]);
      const QRect area = InWindow(window.Pages()->currentWidget(), window.get());
      for (int before = 0; before < page; ++before)
        QVERIFY2(shots[before].copy(area) != shots[page].copy(area), names[page]);
    }
    // Nothing scanned yet: the tree shows no rows, the status line its first words, no progress.
    QCOMPARE(ColoursIn(shots[0], InWindow(window.vst()->viewport(), window.get())), 1);
    QCOMPARE(window.Scan().lblStatus->text(), QStringLiteral("Ready..."));
    QVERIFY(LabelShown(shots[0], window, window.Scan().lblStatus));
    QCOMPARE(ProgressShown(shots[0], window), 0.0);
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
    const QImage shot = Save(*window, "tree-folder-scan.png");
    QVERIFY(!shot.isNull());
    // The bars of five levels, each in its level's colour, filled as far as the files' sizes say.
    const struct {
      QStringList Path;
      double Share;
    } bars[] = {{{}, 100},
                {{"video"}, 880.0 / 889.0173 * 100},
                {{"video", "holiday.mkv"}, 700.0 / 880 * 100},
                {{"video", "clips", "a.mp4"}, 50},
                {{"photos", "2023", "[", "img1.jpg"}, 3.0 / 9 * 100}};
    for (const auto& bar : bars) {
      const TShownBar shown = TreeBar(shot, window, bar.Path);
      QVERIFY2(ShowsShare(shown, bar.Share), qPrintable(bar.Path.join('/') + ": " + QString::number(shown.Share())));
    }
    QCOMPARE(BarsShown(shot, window, window.vst(), colPercent), 21);  // every row, none twice
    QVERIFY(window.Scan().lblStatus->text().startsWith(QStringLiteral("Scan complete in ")));
    QVERIFY(LabelShown(shot, window, window.Scan().lblStatus));
    QVERIFY(ProgressShown(shot, window) > 97);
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
    const QImage shot = Save(*window, "tree-windows-dump.png");
    QVERIFY(!shot.isNull());
    // Names in the colours of their attributes: plain text, grey when hidden, blue when compressed.
    const QColor text = window.vst()->palette().color(QPalette::Text);
    const QColor grey = window.vst()->palette().color(QPalette::Disabled, QPalette::Text);
    const QColor blue = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const QStringList plain{"WINDOWS", "system32"}, hidden{"WINDOWS", "$hf_mig$"};
    const QStringList compressed{"WINDOWS", "$NtServicePackUninstall$", "[", "hwxjpn.dll"};
    QVERIFY(CountNear(shot, TreeNameText(window, plain), text, 40) > 10);
    QCOMPARE(CountNear(shot, TreeNameText(window, plain), blue, 40), 0);
    QVERIFY(CountNear(shot, TreeNameText(window, hidden), grey, 20) > 10);
    QCOMPARE(CountNear(shot, TreeNameText(window, hidden), text, 40), 0);
    QVERIFY(CountNear(shot, TreeNameText(window, compressed), blue, 30) > 10);
    QCOMPARE(CountNear(shot, TreeNameText(window, compressed), text, 40), 0);
    // Scrolled to WINDOWS: its row is the view's first.
    QCOMPARE(CellInWindow(window.vst(), TreeRow(window, {"WINDOWS"}), window.get()).top(),
             InWindow(window.vst()->viewport(), window.get()).top());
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
    const QImage shot = Save(*window, "tree-ncdu-import.png");
    QVERIFY(!shot.isNull());
    // The root's, two folders of the same size side by side, a folder's only file.
    QVERIFY(ShowsShare(TreeBar(shot, window, {}), 100));
    const TShownBar a = TreeBar(shot, window, {"links", "a"}), b = TreeBar(shot, window, {"links", "b"});
    QVERIFY2(ShowsShare(a, 48.5) && ShowsShare(b, 48.5), qPrintable(QString::number(a.Share())));
    QVERIFY(ShowsShare(TreeBar(shot, window, {"links", "many", "many-names-link-with-a-long-name-01.bin"}), 100));
    QCOMPARE(BarsShown(shot, window, window.vst(), colPercent), 19);

    QVERIFY(QFile::resize(file, size / 2));
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(WaitForScan(*window));
    const QImage failed = Save(*window, "status-ncdu-malformed.png");
    QVERIFY(!failed.isNull());
    // The error in the status line, and no rows of the export left behind.
    QVERIFY(window.Scan().lblStatus->text().startsWith(QStringLiteral("Error: Invalid ncdu export at byte ")));
    QVERIFY(LabelShown(failed, window, window.Scan().lblStatus));
    QCOMPARE(BarsShown(failed, window, window.vst(), colPercent), 0);
    QCOMPARE(ColoursIn(failed, InWindow(window.vst()->viewport(), window.get())), 1);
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
    const QImage all = Save(*window, "files-folder-scan.png");
    QVERIFY(!all.isNull());
    QCOMPARE(BarsShown(all, window, window.vstFiles(), FilePercentColumn), 11);
    const TShownBar holiday = BarIn(all, FileCell(window, "holiday.mkv", FilePercentColumn), LevelBarColours[0]);
    QVERIFY2(ShowsShare(holiday, 700 / 855.264 * 100), qPrintable(QString::number(holiday.Share())));
    QVERIFY(ShowsShare(BarIn(all, FileCell(window, "a.mp4", FilePercentColumn), LevelBarColours[0]), 90 / 8.55264));

    // Compressed, hidden and compressed, deleted since the scan.
    for (TFileEntry* e : window.FilesModel()->Rows()) {
      const QString name = ToQString(e->NameView());
      if (name == "notes.txt" || name == "archive.zip") e->Attributes |= 0x800;
      if (name == ".thumbnails.db") e->Attributes |= 0x800;
      if (name == "b.mp4" || name == "report.pdf") e->Deleted = 1;
    }
    window.vstFiles()->viewport()->update();
    const QImage states = Save(*window, "files-row-states.png");
    QVERIFY(!states.isNull());
    // Deleted rows in red, struck out, with an empty bar; hidden ones grey, compressed ones blue.
    const QColor red = QColor::fromRgb(DeletedTextColour);
    const QColor text = window.vstFiles()->palette().color(QPalette::Text);
    const QColor grey = window.vstFiles()->palette().color(QPalette::Disabled, QPalette::Text);
    const QColor blue = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    auto ink = [&](const char* name, QColor colour, int tolerance) {
      return CountNear(states, FileNameText(FileCell(window, name, FileNameColumn)), colour, tolerance);
    };
    QVERIFY(ink("b.mp4", red, 40) > 20);
    QCOMPARE(ink("b.mp4", text, 40), 0);
    QCOMPARE(ink("a.mp4", red, 40), 0);
    QVERIFY(ink("a.mp4", text, 40) > 10);
    QCOMPARE(BarIn(states, FileCell(window, "b.mp4", FilePercentColumn), LevelBarColours[0]).Filled, 0);
    QVERIFY(CountNear(states, FileCell(window, "report.pdf", 2), red, 40) > 10);  // its size too
    QVERIFY(ink(".profile", grey, 20) > 10);
    QCOMPARE(ink(".profile", text, 40), 0);
    QVERIFY(ink("notes.txt", blue, 30) > 10);
    QCOMPARE(ink("notes.txt", text, 40), 0);

    window.vstFiles()->setFocus();
    QTest::keyClicks(window.vstFiles(), "mp4");  // typed into the list: the search box takes it
    QTRY_COMPARE(window.Search().lblTotFiles->text(), QStringLiteral("(2 files)"));
    const QImage search = Save(*window, "files-search.png");
    QVERIFY(!search.isNull());
    QCOMPARE(BarsShown(search, window, window.vstFiles(), FilePercentColumn), 2);
    QVERIFY(LabelShown(search, window, window.Search().lblTotFiles));
    window.Search().edFileSearch->setText(QStringLiteral("*.p?g; *.zip;*.pdf"));
    window.Search().rbMatchFilename->click();
    window.Search().cbMaxFiles->setCurrentIndex(0);
    QTRY_COMPARE(window.Search().lblTotFiles->text(), QStringLiteral("(3 files)"));
    QTest::mouseClick(window.vstFiles()->header()->viewport(), Qt::LeftButton, {},
                      QPoint(window.vstFiles()->header()->sectionViewportPosition(0) + 20, 8));
    const QImage byName = Save(*window, "files-wildcard-by-name.png");
    QVERIFY(!byName.isNull());
    // Three rows in the order of their paths: the compressed zip, the deleted pdf, the png.
    QCOMPARE(BarsShown(byName, window, window.vstFiles(), FilePercentColumn), 3);
    const QModelIndex first = window.FilesModel()->index(0, FileNameColumn);
    const QRect rows[3] = {FileNameText(CellInWindow(window.vstFiles(), first, window.get())),
                           FileNameText(CellInWindow(window.vstFiles(), first.siblingAtRow(1), window.get())),
                           FileNameText(CellInWindow(window.vstFiles(), first.siblingAtRow(2), window.get()))};
    QVERIFY(CountNear(byName, rows[0], blue, 30) > 10);
    QVERIFY(CountNear(byName, rows[1], red, 40) > 20);
    QVERIFY(CountNear(byName, rows[2], text, 40) > 10);
    QCOMPARE(CountNear(byName, rows[2], red, 40) + CountNear(byName, rows[0], red, 40), 0);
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
    struct TReleaseAtEnd {  // a failed check still lets the dump's thread go before the window
      std::atomic<bool>& Flag;
      ~TReleaseAtEnd() { Flag = true; }
    } releaseAtEnd{release};
    window.SetDumpProgressHook([&](uint64_t written) {
      if (written < 1'500'000) return;
      for (int ms = 0; ms < 60000 && !release; ms += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const QString target = Work.filePath(QStringLiteral("basic.MFT"));
    QImage saveDialog, complete, error, notNtfs;
    QString completeText, errorText, notNtfsText;
    WhenModal<QFileDialog>("dump-save-dialog.png", saveDialog, [&](QFileDialog* dialog) {
      // The folder's contents listed, the type the dump is saved as.
      auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
      if (!list || ColoursIn(saveDialog, InWindow(list->viewport(), dialog)) < 8) saveDialog = {};
      TypeFileName(dialog, target);
    });
    window.Menu().mnuDumpMftFile->trigger();
    QTRY_VERIFY(window.Scan().pbProgress->value() > 30);
    QVERIFY(!saveDialog.isNull());
    const QImage progress = Save(*window, "dump-progress.png");
    QVERIFY(!progress.isNull());
    const double value = 100.0 * window.Scan().pbProgress->value() / window.Scan().pbProgress->maximum();
    QVERIFY2(std::abs(ProgressShown(progress, window) - value) < 2, qPrintable(QString::number(value)));
    QVERIFY(LabelShown(progress, window, window.Scan().lblStatus));
    QVERIFY(window.Scan().btnCancel->isVisible());
    WhenModal<QMessageBox>("dump-complete-message.png", complete, [&](QMessageBox* box) {
      if (BoxIconPixels(complete, box, QMessageBox::Critical) > 20) complete = {};  // not an error's
      completeText = box->text();
      box->accept();
    });
    release = true;
    QTRY_COMPARE(window.Scan().lblStatus->text(), QStringLiteral("MFT data dump complete."));
    QVERIFY(!complete.isNull());
    QCOMPARE(completeText, QStringLiteral("MFT data dumped to file ") + target);
    const QImage done = Save(*window, "dump-complete.png");
    QVERIFY(!done.isNull());
    QVERIFY(LabelShown(done, window, window.Scan().lblStatus));
    QVERIFY(ProgressShown(done, window) > 97);

    window.Scan().cbDrive->setCurrentIndex(1);  // a volume cut short
    QImage saveAgain;
    WhenModal<QFileDialog>("dump-save-dialog-again.png", saveAgain, [&](QFileDialog* dialog) {
      TypeFileName(dialog, Work.filePath(QStringLiteral("cut.MFT")));
    });
    WhenModal<QMessageBox>("dump-error-message.png", error, [&](QMessageBox* box) {
      if (BoxIconPixels(error, box, QMessageBox::Critical) < 50) error = {};  // an error's icon
      errorText = box->text();
      box->accept();
    });
    window.Menu().mnuDumpMftFile->trigger();
    QTRY_VERIFY(window.Scan().lblStatus->text().startsWith(QStringLiteral("Error: ")));
    QVERIFY(!saveAgain.isNull());
    QVERIFY(!error.isNull());
    QVERIFY2(errorText.startsWith(QStringLiteral("Could not read the MFT at byte ")), qPrintable(errorText));
    const QImage failed = Save(*window, "dump-error.png");
    QVERIFY(!failed.isNull());
    QVERIFY(LabelShown(failed, window, window.Scan().lblStatus));

    Fixture.Admin = true;
    window.Scan().cbDrive->setCurrentIndex(window.Scan().cbDrive->findText(QStringLiteral("<MFT file>")));
    WhenModal<QMessageBox>("dump-not-ntfs-message.png", notNtfs, [&](QMessageBox* box) {
      if (BoxIconPixels(notNtfs, box, QMessageBox::Warning) < 50) notNtfs = {};  // a warning's icon
      notNtfsText = box->text();
      box->accept();
    });
    window.Menu().mnuDumpMftFile->trigger();
    Fixture.Admin = false;
    QTRY_VERIFY(!notNtfs.isNull());
    QCOMPARE(notNtfsText, QStringLiteral("Please select an NTFS formatted drive."));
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
    const QImage cancelled = Save(*window, "status-cancelled.png");
    QVERIFY(!cancelled.isNull());
    QVERIFY2(window.Scan().lblStatus->text().contains(QStringLiteral("cancel"), Qt::CaseInsensitive),
             qPrintable(window.Scan().lblStatus->text()));
    QVERIFY(LabelShown(cancelled, window, window.Scan().lblStatus));

    // An NTFS boot sector, then nothing that decodes.
    file = Work.filePath(QStringLiteral("damaged.img"));
    QVERIFY(WriteDamagedImage(file));
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(WaitForScan(*window));
    const QImage failed = Save(*window, "status-failed.png");
    QVERIFY(!failed.isNull());
    QVERIFY2(window.Scan().lblStatus->text().startsWith(QStringLiteral("Error: ")),
             qPrintable(window.Scan().lblStatus->text()));
    QVERIFY(LabelShown(failed, window, window.Scan().lblStatus));
    QCOMPARE(BarsShown(failed, window, window.vst(), colPercent), 0);
  }
};

TARVELO_TEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
