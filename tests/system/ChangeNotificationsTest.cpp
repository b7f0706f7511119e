// The window's change notification component: events reach the main thread as signals, in
// slices that leave the event loop free between them, and a Stop drops what is still pending.
#include "ChangeNotifications.h"
#include "TextConv.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>

using namespace tarvelo;

class ChangeNotificationsTest : public QObject {
  Q_OBJECT
private slots:
  void DeletionArrivesOnTheMainThread() {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    std::filesystem::create_directory(root / "docs");
    std::ofstream(root / "docs/a.txt") << "x";
    TWatchFolders folders;
    folders.Add(TWatchFolders::Root, u"docs");
    TChangeNotifications notify;
    int started = 0;
    QStringList deleted;
    connect(&notify, &TChangeNotifications::Started, this, [&] { ++started; });
    connect(&notify, &TChangeNotifications::Delete, this, [&](uint flags, const QString& path) {
      QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
      QCOMPARE(flags, uint(ChangeItemDeleted));
      deleted << path;
    });
    notify.Start(dir.path(), std::move(folders), {false});
    QTRY_COMPARE(started, 1);
    QVERIFY(notify.Status().Inotify);
    std::filesystem::remove(root / "docs/a.txt");
    QTRY_COMPARE(deleted, QStringList{dir.path() + "/docs/a.txt"});
  }

  // A storm is handed out in slices of about 20 ms: other work of the event loop runs between.
  void StormIsDeliveredInSlices() {
    TChangeNotifications notify;
    int delivered = 0;
    int deliveredWhenProbeRan = -1;
    connect(&notify, &TChangeNotifications::Delete, this, [&] {
      ++delivered;
      QThread::msleep(1);
    });
    std::vector<TChangeEvent> events(200, TChangeEvent{ChangeItemDeleted, u"/x"});
    notify.Core().Inject(std::move(events));
    QTimer::singleShot(0, this, [&] { deliveredWhenProbeRan = delivered; });
    QTRY_COMPARE(delivered, 200);
    QVERIFY2(deliveredWhenProbeRan > 0 && deliveredWhenProbeRan <= 40,
             qPrintable(QString::number(deliveredWhenProbeRan)));
  }

  void StopInsideAHandlerDropsTheRest() {
    TChangeNotifications notify;
    int delivered = 0;
    connect(&notify, &TChangeNotifications::UpdateDir, this, [&] {
      if (++delivered == 3) notify.Stop();
    });
    notify.Core().Inject(std::vector<TChangeEvent>(10, TChangeEvent{ChangeFolderUpdated, u"/x"}));
    QTRY_COMPARE(delivered, 3);
    QTest::qWait(50);
    QCOMPARE(delivered, 3);
  }

  // Names that are not UTF-8 on disk reach the handlers with their lone surrogates intact.
  void PathsKeepTheirCodeUnits() {
    TChangeNotifications notify;
    QString got;
    connect(&notify, &TChangeNotifications::Delete, this, [&](uint, const QString& path) { got = path; });
    notify.Core().Inject({{ChangeItemDeleted, ToUtf16("/data/bad\xff")}});
    QTRY_VERIFY(!got.isEmpty());
    QCOMPARE(got.size(), 10);
    QCOMPARE(got.at(9).unicode(), char16_t(0xDCFF));
  }
};

QTEST_GUILESS_MAIN(ChangeNotificationsTest)
#include "ChangeNotificationsTest.moc"
