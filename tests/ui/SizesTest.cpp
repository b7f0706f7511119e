// Options > Sizes through the real window: on disk, a sparse file that is large by its length
// but takes nothing gives way in the sort and the bars to a small file that takes its blocks;
// the choice is kept in the settings file and the next window scans with it.
#include "ColumnTable.h"
#include "ScanFixture.h"
#include "TreeRows.h"

#include <QHeaderView>
#include <unistd.h>

using namespace tarvelo;

namespace {

// The root's children as the tree shows them, top to bottom: name and share of the parent.
QList<QPair<QString, double>> RootChildren(const TTestWindow& window) {
  TTreeModel* model = window.TreeModel();
  const QModelIndex root = model->RootIndex();
  QList<QPair<QString, double>> rows;
  for (int row = 0; row < model->rowCount(root); ++row) {
    const uint32_t node = model->NodeOf(model->index(row, 0, root));
    rows.append({model->NameText(node), model->Share(node)});
  }
  return rows;
}

}  // namespace

class SizesTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;

private slots:
  void OnDiskChangesTheSortAndTheBars() {
    const QString tree = Work.filePath(QStringLiteral("tree"));
    MakeFile(tree, QStringLiteral("sparse/hole"), qint64(1) << 30);  // no block written
    QDir().mkpath(tree + QStringLiteral("/dense"));
    QFile dense(tree + QStringLiteral("/dense/data"));
    QVERIFY(dense.open(QIODevice::WriteOnly));
    dense.write(QByteArray(256 * 1024, 'x'));
    dense.close();

    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [tree](QWidget*, const QString&) { return tree; };
    {
      auto window = Fixture.Make(context);
      window->show();
      QAction* onDisk = window->findChild<QAction*>(QStringLiteral("actSizesOnDisk"));
      QAction* apparent = window->findChild<QAction*>(QStringLiteral("actSizesApparent"));
      QVERIFY(onDisk && apparent && apparent->isChecked() && !onDisk->isChecked());
      ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
      QVERIFY(WaitForScan(*window));
      auto rows = RootChildren(window);
      QCOMPARE(rows.size(), 2);
      QCOMPARE(rows[0].first, QStringLiteral("sparse"));
      QVERIFY2(rows[0].second > 99.9, qPrintable(QString::number(rows[0].second)));
      QHeaderView* header = window.vst()->header();
      QVERIFY(header->isSectionHidden(TreeDiskColumn));

      onDisk->trigger();
      QVERIFY(onDisk->isChecked() && !apparent->isChecked());
      rows = RootChildren(window);
      QCOMPARE(rows.size(), 2);
      QCOMPARE(rows[0].first, QStringLiteral("dense"));
      QVERIFY2(rows[0].second > 99.0, qPrintable(QString::number(rows[0].second)));
      QVERIFY2(rows[1].second < 1.0, qPrintable(QString::number(rows[1].second)));
      // Size keeps the length, Size on Disk beside it shows the space.
      QVERIFY(!header->isSectionHidden(TreeDiskColumn));
      QCOMPARE(header->visualIndex(TreeDiskColumn), header->visualIndex(SizeColumn) + 1);
      TTreeModel* model = window.TreeModel();
      const uint32_t sparse = ChildNamed(window, QStringLiteral("sparse"));
      QCOMPARE(model->CellText(sparse, colSize), model->SizeText(uint64_t(1) << 30));
      QVERIFY(model->CellText(sparse, TreeDiskColumn) != model->CellText(sparse, colSize));

      apparent->trigger();
      rows = RootChildren(window);
      QCOMPARE(rows[0].first, QStringLiteral("sparse"));
      QVERIFY(header->isSectionHidden(TreeDiskColumn));
      onDisk->trigger();
      window->close();
    }
    const QString ini = Fixture.ReadIni();
    QVERIFY2(ini.contains(QStringLiteral("actSizesOnDisk_Checked=TRUE")), qPrintable(ini));

    // The next window scans on disk straight away.
    auto window = Fixture.Make(context);
    window->show();
    ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
    QVERIFY(WaitForScan(*window));
    const auto rows = RootChildren(window);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].first, QStringLiteral("dense"));
  }

  // Options > Count hard links once: the second folder of a file's names holds nothing, and
  // the name there says it is a hard link.
  void LinksOnceMarksTheOtherNames() {
    const QString tree = Work.filePath(QStringLiteral("links"));
    MakeFile(tree, QStringLiteral("a/first"), 5000);
    QDir().mkpath(tree + QStringLiteral("/b"));
    QVERIFY(::link(PathBytes(tree + QStringLiteral("/a/first")).c_str(),
                   PathBytes(tree + QStringLiteral("/b/second")).c_str()) == 0);
    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [tree](QWidget*, const QString&) { return tree; };
    auto window = Fixture.Make(context);
    window->show();
    window->findChild<QAction*>(QStringLiteral("actSizesApparent"))->trigger();  // the first test left on disk
    ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
    QVERIFY(WaitForScan(*window));
    TTreeModel* model = window.TreeModel();
    QCOMPARE(model->Nodes().Entry(0)->TotalSize(), 10000ull);
    QAction* once = window->findChild<QAction*>(QStringLiteral("actLinksOnce"));
    QVERIFY(once && !once->isChecked());
    once->trigger();
    QCOMPARE(model->Nodes().Entry(0)->TotalSize(), 5000ull);
    const uint32_t b = ChildNamed(window, QStringLiteral("b"));
    QVERIFY(b != TFolderModel::NoNode);
    QCOMPARE(model->Nodes().Entry(b)->TotalSize(), 0ull);
    const TFileEntry* second = nullptr;
    for (const TFileEntry* e : window.Scanner().Engine()->Entries)
      if (e->NameView().ToU16String() == u"second") second = e;
    QVERIFY(second && second->OtherLinkName);
    QVERIFY(window.FilesModel()->CellText(second, FileAttributesColumn).endsWith(QStringLiteral("hard link")));
    once->trigger();
    QCOMPARE(model->Nodes().Entry(0)->TotalSize(), 10000ull);
  }

  // A drive's summary: what of the used space the system reports the scan did not find on disk.
  void DriveSummarySaysWhatWasNotFound() {
    const QString mount = Work.filePath(QStringLiteral("drive"));
    QDir().mkpath(mount);
    QFile data(mount + QStringLiteral("/data"));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write(QByteArray(64 * 1024, 'x'));
    data.close();
    TStartupContext context = Fixture.Context();
    context.Drives = {{mount, "/dev/sdz1", "ext4", "Data", TDriveKind::dkFixed, DriveValueEnumerate}};
    constexpr uint64_t Total = 100 << 20, Free = 60 << 20;
    context.Scan.DiskSpace = [](const QString&) { return TDiskSpace{Total, Free}; };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(!window.Scan().lblNotFound->isVisible());
    ClickScan(*window, DriveItemForPath(window.Scan().cbDrive, mount));
    QVERIFY(WaitForScan(*window));
    const TNTFS_FILES* engine = window.Scanner().Engine();
    QVERIFY(engine && engine->DiskSizesKnown);
    const uint64_t found = engine->DiskSize(window.Scanner().Root());
    QVERIFY(found >= 64 * 1024);
    QVERIFY(window.Scan().lblNotFound->isVisible());
    QCOMPARE(window.Scan().lblNotFound->text(),
             QStringLiteral("Not found in scan: ") + window.TreeModel()->SizeText(Total - Free - found));
  }
};

QTEST_MAIN(SizesTest)
#include "SizesTest.moc"
