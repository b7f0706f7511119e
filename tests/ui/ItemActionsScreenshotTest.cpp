// Pictures of the item actions for people to look at, under build/screenshots/item-actions: the
// context menu on a file group, both delete confirmations, a failure report, the properties of
// two files and the tree after a folder was deleted. The real menus and message boxes are
// shown and answered by key; each picture is the window with its popup or dialog drawn where
// it is on the screen. Nothing about the pixels is asserted.
#include "DisabledIconStyle.h"
#include "IconTheme.h"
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

// The window with the popup or dialog on top of it, as the screen shows them.
bool SaveWith(QWidget& window, QWidget* top, const char* name) {
  QPixmap shot = window.grab();
  if (top) {
    QPainter painter(&shot);
    const QPoint at = top->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
    painter.drawPixmap(at, top->grab());
  }
  return shot.save(ShotPath(name));
}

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
  void WithDialog(TfrmTarveloMain& window, const std::function<void()>& action, const char* name, Qt::Key key) {
    bool shot = false;
    QTimer::singleShot(300, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      shot = SaveWith(window, dialog, name);
      QTest::keyClick(dialog, key);
    });
    action();
    QVERIFY2(shot, name);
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
    bool shot = false;
    QTimer::singleShot(300, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      QTest::keyClick(menu, Qt::Key_Down);
      shot = SaveWith(*window, menu, "menu-on-group-row.png");
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window.vst()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(window.vst()->viewport(), &event);
    QVERIFY(shot);
  }

  void ConfirmationsReportPropertiesAndTheTreeAfterwards() {
    auto window = Scanned(Work.filePath(QStringLiteral("Projects")));
    SelectRows(*window, {{"video", "holiday.mkv"}});
    WithDialog(
        *window, [&] { window.Actions()->actDeleteRecycle->trigger(); }, "confirm-trash.png", Qt::Key_Escape);
    SelectRows(*window, {{"video"}, {"code"}});
    WithDialog(
        *window, [&] { window.Actions()->actDeleteNoRecycle->trigger(); }, "confirm-for-good.png", Qt::Key_Escape);
    SelectRows(*window, {{"photos", "2023", "[", "img1.jpg"}, {"photos", "2023", "[", "img2.jpg"}});
    WithDialog(
        *window, [&] { window.Actions()->actProperties->trigger(); }, "properties-two-files.png", Qt::Key_Escape);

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
        reported = SaveWith(*window, report, "failure-report.png");
        QTest::keyClick(report, Qt::Key_Return);
      });
    });
    window.Actions()->actDeleteNoRecycle->trigger();
    if (Mounted) QVERIFY(reported);
    QTRY_VERIFY(!window.timRefreshTree()->isActive());
    QTest::qWait(50);
    QVERIFY(SaveWith(*window, nullptr, "tree-after-deleting-a-folder.png"));
  }
};

TARVELO_TEST_MAIN(ItemActionsScreenshotTest)
#include "ItemActionsScreenshotTest.moc"
