// Pictures of the item actions for people to look at, under build/screenshots/item-actions: the
// context menu on a file group, both delete confirmations, a failure report, the properties of
// two files and the tree after a folder was deleted. The real menus and message boxes are
// shown and answered by key; each picture is the window with its popup or dialog drawn where
// it is on the screen. Each picture is checked for what it shows: the selected rows in the
// selection's colour and only those, the menu's current item highlighted, each dialog drawn with
// its icon (a question's before moving to the trash, a warning's before deleting for good and
// in the failure report), and after the deletion the deleted rows red and the bars of
// what is left filled as far as its sizes say.
#include "DisabledIconStyle.h"
#include "IconTheme.h"
#include "PictureChecks.h"
#include "ScanFixture.h"
#include "TestHome.h"
#include "TreeRows.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <sys/mount.h>

using namespace tarvelo;

namespace {

QString ShotPath(const char* name) {
  const QString folder = QStringLiteral(TARVELO_SCREENSHOT_DIR "/item-actions");
  QDir().mkpath(folder);
  return QDir(folder).filePath(QLatin1String(name));
}

// Where top, a popup or dialog, lies in the picture of window.
QRect AreaOf(const QWidget& window, const QWidget* top) {
  return QRect(top->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), top->size());
}

// The window with the popup or dialog on top of it, as the screen shows them; saved, or null.
QImage SaveWith(QWidget& window, QWidget* top, const char* name) {
  QPixmap shot = window.grab();
  if (top) {
    QPainter painter(&shot);
    painter.drawPixmap(AreaOf(window, top).topLeft(), top->grab());
  }
  return shot.save(ShotPath(name)) ? PictureOf(shot) : QImage();
}

// Whether the tree's row at path shows in the selection's colour: its cell in column, text aside.
bool ShownSelected(const QImage& shot, const TTestWindow& window, const QStringList& path, int column = colSize) {
  const QModelIndex row = TreeRow(window, path);
  const QColor back = CommonColour(shot, CellInWindow(window.vst(), row.siblingAtColumn(column), window.get()));
  const QPalette& palette = window.vst()->palette();
  return Near(back, palette.color(QPalette::Active, QPalette::Highlight), 4) ||
         Near(back, palette.color(QPalette::Inactive, QPalette::Highlight), 4);
}

// Exactly the rows at paths show selected, of the rows at the paths of all.
bool OnlyShownSelected(const QImage& shot, const TTestWindow& window, const QList<QStringList>& selected,
                       const QList<QStringList>& all) {
  for (const QStringList& path : all)
    if (ShownSelected(shot, window, path) != selected.contains(path)) {
      qWarning() << "shown" << (selected.contains(path) ? "unselected:" : "selected:") << path;
      return false;
    }
  return true;
}

// Rows of the fixture, selected by the cases here or not.
const QList<QStringList> SomeRows = {{},
                                     {"video"},
                                     {"video", "holiday.mkv"},
                                     {"photos"},
                                     {"photos", "2023", "["},
                                     {"photos", "2023", "[", "img1.jpg"},
                                     {"photos", "2023", "[", "img2.jpg"},
                                     {"photos", "2023", "[", "img3.jpg"},
                                     {"code"},
                                     {"code", "main.cpp"}};

}  // namespace

class ItemActionsScreenshotTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;
  bool Mounted = false;

  TTestWindow Scanned(const QString& folder) {
    TStartupContext context = Fixture.Context({folder});
    context.MessageHook = {};  // the real boxes
    auto window = Fixture.Make(context);
    window->resize(991, 596 + window->menuBar()->sizeHint().height());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    if (!QTest::qWaitFor([&] { return window.Scanner().Ready() && !window.Scanner().ScanRunning(); }, 30000))
      qWarning("no results");
    window.Pages()->setCurrentWidget(window.tsTree());
    window.vst()->expandAll();
    return window;
  }

  // Runs action while a timer takes the picture of the dialog it opens, then presses key in it.
  // The picture, with where the dialog and its icon, if a message box, are in it.
  struct TDialogShot {
    QImage Shot;
    QRect Dialog, Icon;
    bool Shows(QMessageBox::Icon kind) const { return IconPixels(Shot, Icon, kind) > 50; }
  };
  TDialogShot WithDialog(TfrmTarveloMain& window, const std::function<void()>& action, const char* name, Qt::Key key) {
    TDialogShot taken;
    QTimer::singleShot(300, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      taken.Shot = SaveWith(window, dialog, name);
      taken.Dialog = AreaOf(window, dialog);
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) taken.Icon = IconArea(box, &window);
      QTest::keyClick(dialog, key);
    });
    action();
    if (taken.Shot.isNull()) qWarning("no picture of %s", name);
    return taken;
  }

private slots:
  void initTestCase() {
    QApplication::setStyle(new TDisabledIconStyle);
    EnsureIconTheme();
    const QString root = Work.filePath(QStringLiteral("Projects"));
    MakeFile(root, QStringLiteral("video/holiday.mkv"), 700'000'000);
    MakeFile(root, QStringLiteral("video/clips/a.mp4"), 90'000'000);
    MakeFile(root, QStringLiteral("video/clips/b.mp4"), 60'000'000);
    MakeFile(root, QStringLiteral("photos/2023/img1.jpg"), 3'000'000);
    MakeFile(root, QStringLiteral("photos/2023/img2.jpg"), 2'500'000);
    MakeFile(root, QStringLiteral("photos/2023/img3.jpg"), 2'000'000);
    MakeFile(root, QStringLiteral("photos/2023/img4.png"), 1'000'000);
    MakeFile(root, QStringLiteral("code/main.cpp"), 12'000);
    MakeFile(root, QStringLiteral("code/README"), 1'000);
    const QByteArray archive = QFile::encodeName(root + "/video/archive");
    QDir().mkpath(root + "/video/archive");
    Mounted = ::mount("tmpfs", archive.constData(), "tmpfs", 0, "size=1m") == 0;
    if (Mounted) MakeFile(root, QStringLiteral("video/archive/old.avi"), 300'000);
  }
  void cleanupTestCase() {
    if (Mounted) ::umount(QFile::encodeName(Work.filePath(QStringLiteral("Projects/video/archive"))).constData());
  }

  void MenuOnAGroupRow() {
    auto window = Scanned(Work.filePath(QStringLiteral("Projects")));
    const QModelIndex group = TreeRow(*window, {"photos", "2023", "["});
    window.vst()->scrollTo(group);
    const QPoint at = window.vst()->visualRect(group).center();
    QImage shot;
    QRect current;  // the menu's first item, current after Down
    QColor highlight;
    QTimer::singleShot(300, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      QTest::keyClick(menu, Qt::Key_Down);
      shot = SaveWith(*window, menu, "menu-on-group-row.png");
      current = menu->actionGeometry(menu->actions().value(0)).translated(AreaOf(*window, menu).topLeft());
      highlight = menu->palette().color(QPalette::Active, QPalette::Highlight);
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window.vst()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(window.vst()->viewport(), &event);
    QVERIFY(!shot.isNull());
    QVERIFY(Near(CommonColour(shot, current), highlight, 4));
    QVERIFY(OnlyShownSelected(shot, window, {{"photos", "2023", "["}}, SomeRows));
  }

  void ConfirmationsReportPropertiesAndTheTreeAfterwards() {
    auto window = Scanned(Work.filePath(QStringLiteral("Projects")));
    // Each dialog over the window with the rows it is about selected behind it.
    SelectRows(*window, {{"video", "holiday.mkv"}});
    TDialogShot trash = WithDialog(
        *window, [&] { window.Actions()->actDeleteRecycle->trigger(); }, "confirm-trash.png", Qt::Key_Escape);
    QVERIFY(!trash.Shot.isNull() && trash.Shows(QMessageBox::Question));
    QVERIFY(OnlyShownSelected(trash.Shot, window, {{"video", "holiday.mkv"}}, SomeRows));
    SelectRows(*window, {{"video"}, {"code"}});
    TDialogShot forGood = WithDialog(
        *window, [&] { window.Actions()->actDeleteNoRecycle->trigger(); }, "confirm-for-good.png", Qt::Key_Escape);
    QVERIFY(!forGood.Shot.isNull() && forGood.Shows(QMessageBox::Warning));
    QVERIFY(OnlyShownSelected(forGood.Shot, window, {{"video"}, {"code"}}, SomeRows));
    const QList<QStringList> two = {{"photos", "2023", "[", "img1.jpg"}, {"photos", "2023", "[", "img2.jpg"}};
    SelectRows(*window, two);
    TDialogShot properties = WithDialog(
        *window, [&] { window.Actions()->actProperties->trigger(); }, "properties-two-files.png", Qt::Key_Escape);
    QVERIFY(!properties.Shot.isNull());
    QVERIFY(ColoursIn(properties.Shot, properties.Dialog) > 8);  // the dialog, drawn with its text
    // Right of the dialog, the two files' rows selected and the next one not.
    for (const QStringList& file : two) QVERIFY(ShownSelected(properties.Shot, window, file, colModified));
    QVERIFY(!ShownSelected(properties.Shot, window, {"photos", "2023", "[", "img3.jpg"}, colModified));

    // Deleting a folder for good: what another file system holds in it stays (needs root to
    // mount; without, the report is about nothing and not taken).
    SelectRows(*window, {{"video"}});
    bool reported = false;
    QTimer::singleShot(300, [&] {
      // First the confirmation: Yes.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        box->button(QMessageBox::Yes)->click();
      QTimer::singleShot(600, [&] {
        QWidget* report = QApplication::activeModalWidget();
        if (!report) return;
        const QImage shot = SaveWith(*window, report, "failure-report.png");
        auto* box = qobject_cast<QMessageBox*>(report);
        reported = !shot.isNull() && box && IconPixels(shot, IconArea(box, window.get()), QMessageBox::Warning) > 50 &&
                   box->text().contains(QStringLiteral("another file system is mounted there"));
        QTest::keyClick(report, Qt::Key_Return);
      });
    });
    window.Actions()->actDeleteNoRecycle->trigger();
    if (Mounted) QVERIFY(reported);
    QTRY_VERIFY(!window.timRefreshTree()->isActive());
    QTest::qWait(50);
    const QImage after = SaveWith(*window, nullptr, "tree-after-deleting-a-folder.png");
    QVERIFY(!after.isNull());
    // The deleted rows stay, red and with empty bars; the rest takes the shares of what is left.
    const QColor red = QColor::fromRgb(DeletedTextColour);
    auto cell = [&](const QStringList& path, int column) {
      return CellInWindow(window.vst(), TreeRow(*window, path).siblingAtColumn(column), window.get());
    };
    // Without the mount the whole folder went, and its row is the one in red.
    const QStringList gone = Mounted ? QStringList{"video", "holiday.mkv"} : QStringList{"video"};
    QVERIFY(CountNear(after, cell(gone, colSize), red, 40) > 10);
    QCOMPARE(BarIn(after, cell(gone, colPercent), LevelBarColours[gone.size()]).Filled, 0);
    QCOMPARE(CountNear(after, cell({"photos"}, colSize), red, 40), 0);
    if (Mounted) {
      const TShownBar photos = BarIn(after, cell({"photos"}, colPercent), LevelBarColours[1]);
      QVERIFY2(ShowsShare(photos, 8'500'000 / 8'813'000.0 * 100), qPrintable(QString::number(photos.Share())));
      QVERIFY(CountNear(after, cell({"video", "archive", "old.avi"}, colSize), red, 40) == 0);
    }
  }
};

TARVELO_TEST_MAIN(ItemActionsScreenshotTest)
#include "ItemActionsScreenshotTest.moc"
