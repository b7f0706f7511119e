// Writes pictures of the main window's pages under the build folder, for people to look at.
// Nothing about the pixels is asserted.
#include "DisabledIconStyle.h"
#include "IconTheme.h"
#include "TarveloMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvelo;

class ScreenshotTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    QApplication::setStyle(new TDisabledIconStyle);
    EnsureIconTheme();
  }

  void MainWindowPages() {
    QTemporaryDir settings;
    TStartupContext context;
    context.CmdLine = TCmdLine({QStringLiteral("/opt/tarvelo/tarvelo")});
    context.IniFileName = settings.filePath(QStringLiteral("tarvelo.ini"));
    context.Drives = {{"/", "/dev/nvme0n1p2", "ext4", "Local Disk", TDriveKind::dkFixed, 0},
                      {"/mnt/win", "/dev/sdb2", "NTFS", "Windows", TDriveKind::dkFixed, 1}};
    context.IsRunningAsAdmin = [](bool) { return false; };
    TfrmTarveloMain window(context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QString folder = QStringLiteral(TARVELO_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    const char* names[] = {"main-window-tree.png", "main-window-files.png", "main-window-about.png"};
    for (int page = 0; page < 3; ++page) {
      window.PageControl1->setCurrentIndex(page);
      QTest::qWait(20);
      QVERIFY(window.grab().save(QDir(folder).filePath(QLatin1String(names[page]))));
    }
  }
};

QTEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
