// The Size and Size on Disk columns of both views through the real window: each sorts by the
// figure it shows, in both directions, with the size sort's tie-breaks; a file group's row shows
// its files' sum in both measures, also after a deletion; and switching the measure while
// items are marked deleted keeps the marks and every row's figures.
#include "ColumnTable.h"
#include "ScanFixture.h"
#include "TestHome.h"
#include "TreeRows.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <algorithm>
#include <map>

using namespace tarvelo;

namespace {

// size bytes long, the first `written` of them written (the rest a hole).
void MakeData(const QString& folder, const QString& relative, qint64 size, qint64 written) {
  MakeFile(folder, relative, 0);
  QFile file(folder + QLatin1Char('/') + relative);
  file.open(QIODevice::ReadWrite);
  file.write(QByteArray(written, 'x'));
  file.resize(size);
}

void ClickHeader(QTreeView* view, int column) {
  QHeaderView* header = view->header();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

QAction* Action(const TTestWindow& window, const char* name) {
  return window->findChild<QAction*>(QLatin1String(name));
}

// The tree's root children as shown, top to bottom.
QStringList RootChildNames(const TTestWindow& window) {
  TTreeModel* model = window.TreeModel();
  QStringList names;
  for (int row = 0; row < model->rowCount(model->RootIndex()); ++row)
    names << model->index(row, 0, model->RootIndex()).data().toString();
  return names;
}

// Names ordered by a size as the size sorts order them: the figure, then the name; descending
// is the exact reverse.
QStringList Ordered(std::vector<std::pair<uint64_t, QString>> rows, bool descending) {
  std::sort(rows.begin(), rows.end());
  if (descending) std::reverse(rows.begin(), rows.end());
  QStringList names;
  for (const auto& row : rows) names << row.second;
  return names;
}

// Every row of the tree by its path of names ("[" for a group), with the figures it shows
// in both size columns and its counts, and whether it is marked deleted.
std::map<QString, QStringList> TreeFigures(const TTestWindow& window) {
  std::map<QString, QStringList> rows;
  const TTreeModel* model = window.TreeModel();
  const TFolderModel& nodes = model->Nodes();
  std::vector<std::pair<uint32_t, QString>> stack{{0, QString()}};
  while (!stack.empty()) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    const QString name = nodes.IsFileGroup(node) ? QStringLiteral("[") : model->NameText(node);
    const QString path = node == 0 ? QString() : parent + QLatin1Char('/') + name;
    QStringList figures;
    for (const int column : {int(colSize), TreeDiskColumn, int(colFiles), int(colFolders), int(colItems)})
      figures << model->CellText(node, column);
    const bool deleted = nodes.Entry(node)->Deleted;
    figures << (deleted ? QStringLiteral("deleted") : QString());
    if (deleted) figures << model->CellText(node, colPercent);
    rows[path] = figures;
    for (uint32_t row = 0; row < nodes.ChildCount(node); ++row) stack.emplace_back(nodes.Child(node, row), path);
  }
  return rows;
}

QString Differences(const std::map<QString, QStringList>& before, const std::map<QString, QStringList>& after) {
  if (before.size() != after.size()) return QStringLiteral("%1 rows, then %2").arg(before.size()).arg(after.size());
  for (const auto& [path, figures] : before) {
    const auto it = after.find(path);
    if (it == after.end()) return path + QStringLiteral(" is gone");
    if (it->second != figures)
      return path + QStringLiteral(": ") + figures.join(QLatin1Char('|')) + QStringLiteral(" then ") +
             it->second.join(QLatin1Char('|'));
  }
  return {};
}

}  // namespace

class SizeColumnsTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;

  // A window that scanned folder, its notifications started.
  TTestWindow ScanWindow(const QString& folder) {
    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [folder](QWidget*, const QString&) { return folder; };
    context.LiveUpdates.UseFanotify = false;
    TTestWindow window = Fixture.Make(context);
    window->show();
    QSignalSpy started(window.shNotify(), &TChangeNotifications::Started);
    ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
    if (!WaitForScan(*window) || !QTest::qWaitFor([&] { return started.count() > 0; }, 20000))
      qWarning("the scan or its notifications did not come");
    return window;
  }

  // Waits until the rows of these paths are marked deleted and the refresh after the marks ran.
  static bool WaitMarked(const TTestWindow& window, const QList<QStringList>& rows) {
    return QTest::qWaitFor(
        [&] {
          for (const QStringList& names : rows) {
            const uint32_t node = window.TreeModel()->NodeOf(TreeRow(window, names));
            if (node == TFolderModel::NoNode || !window.TreeModel()->Nodes().Entry(node)->Deleted) return false;
          }
          return !window.timRefreshTree()->isActive();
        },
        20000);
  }

  // Options > Sizes > name, and the notifications that start again on the new tree.
  static bool Switch(const TTestWindow& window, const char* name) {
    QSignalSpy started(window.shNotify(), &TChangeNotifications::Started);
    Action(window, name)->trigger();
    return QTest::qWaitFor([&] { return started.count() > 0; }, 20000);
  }

private slots:
  void init() {
    // Each test starts from the default measure.
    QFile::remove(Fixture.IniFileName());
  }

  // The folders' orders differ by measure and neither is the other's reverse; "tieA" and "tieB"
  // take the same space on disk, the first with a hole behind it.
  void SizeColumnsSortByTheirOwnFigures() {
    const QString tree = Work.filePath(QStringLiteral("sort"));
    MakeData(tree, QStringLiteral("sparse/f"), qint64(1) << 30, 0);
    MakeData(tree, QStringLiteral("dense/f"), 256 * 1024, 256 * 1024);
    MakeData(tree, QStringLiteral("mid/f"), qint64(512) << 20, 128 * 1024);
    MakeData(tree, QStringLiteral("small/f"), 96 * 1024, 96 * 1024);
    MakeData(tree, QStringLiteral("tieA/f"), 1 << 20, 64 * 1024);
    MakeData(tree, QStringLiteral("tieB/f"), 64 * 1024, 64 * 1024);
    TTestWindow window = ScanWindow(tree);
    const TNTFS_FILES* engine = window.Scanner().Engine();
    QVERIFY(engine && engine->DiskSizesKnown);

    std::vector<std::pair<uint64_t, QString>> apparent, disk, apparentFiles, diskFiles;
    for (const TFileEntry* e : engine->Entries) {
      if (!e->Parent || !e->Parent->Parent) {
        if (e->Parent && e->IsFolder()) {
          const QString name = QString::fromStdU16String(e->NameView().ToU16String());
          apparent.emplace_back(engine->ApparentSize(e), name);
          disk.emplace_back(engine->DiskSize(e), name);
        }
        continue;
      }
      // Each file is "f" in a folder of its own: the list shows paths, the test their folders.
      const QString folder = QString::fromStdU16String(e->Parent->NameView().ToU16String());
      apparentFiles.emplace_back(engine->ApparentSize(e), folder + QStringLiteral("/f"));
      diskFiles.emplace_back(engine->DiskSize(e), folder + QStringLiteral("/f"));
    }
    QCOMPARE(apparent.size(), size_t(6));
    const auto diskOf = [&](const QString& name) {
      return std::find_if(disk.begin(), disk.end(), [&](const auto& d) { return d.second == name; })->first;
    };
    QVERIFY2(diskOf("tieA") == diskOf("tieB"), "the file system gave the two tied files different sizes on disk");
    QVERIFY(Ordered(disk, true) != Ordered(apparent, true) && Ordered(disk, true) != Ordered(apparent, false));

    QCOMPARE(RootChildNames(window), Ordered(apparent, true));
    QVERIFY(Switch(window, "actSizesOnDisk"));
    // Sorted by size, the view follows the measure: Size on Disk, still descending.
    QHeaderView* header = window.vst()->header();
    QCOMPARE(header->sortIndicatorSection(), TreeDiskColumn);
    QCOMPARE(RootChildNames(window), Ordered(disk, true));
    ClickHeader(window.vst(), TreeDiskColumn);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(RootChildNames(window), Ordered(disk, false));
    // Size shows the lengths here, and sorts by them.
    ClickHeader(window.vst(), SizeColumn);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(RootChildNames(window), Ordered(apparent, true));
    ClickHeader(window.vst(), SizeColumn);
    QCOMPARE(RootChildNames(window), Ordered(apparent, false));
    ClickHeader(window.vst(), TreeDiskColumn);
    QCOMPARE(RootChildNames(window), Ordered(disk, true));

    // The file list: its Size on Disk column beside Size, the same rules.
    window.Pages()->setCurrentWidget(window.tsFiles());
    QVERIFY(QTest::qWaitFor([&] { return window.Search().lblTotFiles->text() == QStringLiteral("(6 files)"); }, 20000));
    QHeaderView* files = window.vstFiles()->header();
    QVERIFY(!files->isSectionHidden(FileDiskColumn));
    QCOMPARE(files->sortIndicatorSection(), FileDiskColumn);
    const auto listed = [&] {
      QStringList paths;
      for (int row = 0; row < window.FilesModel()->rowCount(); ++row) {
        const QString path = window.FilesModel()->index(row, FileNameColumn).data().toString();
        paths << QFileInfo(QFileInfo(path).path()).fileName() + QStringLiteral("/f");
      }
      return paths;
    };
    QCOMPARE(listed(), Ordered(diskFiles, true));
    ClickHeader(window.vstFiles(), FileDiskColumn);
    QCOMPARE(listed(), Ordered(diskFiles, false));
    ClickHeader(window.vstFiles(), SizeColumn);
    QCOMPARE(listed(), Ordered(apparentFiles, true));
    ClickHeader(window.vstFiles(), SizeColumn);
    QCOMPARE(listed(), Ordered(apparentFiles, false));

    // Back to apparent sizes: Size on Disk hides, Size sorts by the lengths as before.
    QVERIFY(Switch(window, "actSizesApparent"));
    QVERIFY(header->isSectionHidden(TreeDiskColumn));
    QCOMPARE(header->sortIndicatorSection(), SizeColumn);
    QCOMPARE(RootChildNames(window), Ordered(apparent, true));
    QCOMPARE(files->sortIndicatorSection(), SizeColumn);
  }

  // A file group's row shows the sum of its files in both size columns, in either measure, and
  // after one of its files is deleted.
  void FileGroupRowsShowBothMeasures() {
    const QString tree = Work.filePath(QStringLiteral("groups"));
    MakeData(tree, QStringLiteral("many/a"), 1 << 20, 0);
    MakeData(tree, QStringLiteral("many/b"), 64 * 1024, 64 * 1024);
    MakeData(tree, QStringLiteral("many/c"), 128 * 1024, 128 * 1024);
    MakeData(tree, QStringLiteral("many/d"), 4 << 20, 32 * 1024);
    MakeData(tree, QStringLiteral("many/sub/e"), 8192, 8192);
    TTestWindow window = ScanWindow(tree);
    const TNTFS_FILES* engine = window.Scanner().Engine();
    QVERIFY(engine && engine->DiskSizesKnown);
    TTreeModel* model = window.TreeModel();
    const auto groupRow = [&] { return model->NodeOf(TreeRow(window, {"many", "["})); };
    // What the group's files add up to, in both measures, leaving out the deleted.
    const auto sums = [&] {
      uint64_t apparent = 0, disk = 0;
      for (const TFileEntry* e : engine->Entries)
        if (!e->IsFolder() && !e->Deleted && e->Parent && e->Parent->NameView().ToU16String() == u"many") {
          apparent += engine->ApparentSize(e);
          disk += engine->DiskSize(e);
        }
      return std::pair{apparent, disk};
    };
    const auto check = [&](const char* when) {
      const uint32_t group = groupRow();
      QVERIFY2(group != TFolderModel::NoNode, when);
      const auto [apparent, disk] = sums();
      QVERIFY2(apparent != disk, when);
      QCOMPARE(model->CellText(group, SizeColumn), model->SizeText(apparent));
      QCOMPARE(model->CellText(group, TreeDiskColumn), model->SizeText(disk));
    };
    check("after the scan");
    QVERIFY(Switch(window, "actSizesOnDisk"));
    check("on disk");
    QVERIFY(QFile::remove(tree + QStringLiteral("/many/c")));
    QVERIFY(WaitMarked(window, {{"many", "[", "c"}}));
    check("on disk, a file deleted");
    QVERIFY(Switch(window, "actSizesApparent"));
    check("apparent, a file deleted");
    QVERIFY(QFile::remove(tree + QStringLiteral("/many/b")));
    QVERIFY(WaitMarked(window, {{"many", "[", "b"}}));
    check("apparent, two files deleted");
  }

  // Deleted items stay deleted through switches of the measure, and every row, deleted or not,
  // shows the figures it showed before; a folder that lost a file before it went keeps the
  // figures it had without it. Both ways of a refresh: marks taken out one by one, or the
  // table summed again.
  void SwitchKeepsTheDeletions_data() {
    QTest::addColumn<int>("bulk");  // untouched files beside the tree
    QTest::newRow("few marks") << 200;
    QTest::newRow("many marks") << 0;
  }
  void SwitchKeepsTheDeletions() {
    QFETCH(int, bulk);
    const QString tree = Work.filePath(QStringLiteral("marks-%1").arg(bulk));
    MakeData(tree, QStringLiteral("keep/k"), 1 << 20, 16 * 1024);
    for (const char* name : {"g1", "g2", "g3", "g4", "g5"})
      MakeData(tree, QStringLiteral("gone/") + QLatin1String(name), 2 << 20, 48 * 1024);
    MakeData(tree, QStringLiteral("gone/sub/x"), 40 * 1024, 40 * 1024);
    for (const char* name : {"p1", "p2", "p3", "p4", "p5"})
      MakeData(tree, QStringLiteral("part/") + QLatin1String(name), 300 * 1024, 24 * 1024);
    for (int i = 0; i < bulk; ++i) MakeFile(tree, QStringLiteral("bulk/%1").arg(i), 0);
    TTestWindow window = ScanWindow(tree);
    QVERIFY(window.Scanner().Engine() && window.Scanner().Engine()->DiskSizesKnown);

    QVERIFY(QFile::remove(tree + QStringLiteral("/gone/g1")));
    QVERIFY(QFile::remove(tree + QStringLiteral("/part/p1")));
    QVERIFY(WaitMarked(window, {{"gone", "[", "g1"}, {"part", "[", "p1"}}));
    QVERIFY(QDir(tree + QStringLiteral("/gone")).removeRecursively());
    QVERIFY(WaitMarked(window, {{"gone"}}));
    const std::map<QString, QStringList> before = TreeFigures(window);
    QCOMPARE(before.at("/gone/[").at(5), QStringLiteral("deleted"));
    QCOMPARE(before.at("/gone/sub/x").at(5), QStringLiteral("deleted"));
    QCOMPARE(before.at("/part/[/p1").at(5), QStringLiteral("deleted"));
    QCOMPARE(before.at("/part").at(5), QString());
    // gone went without g1: it shows the four files left then, and the subfolder's.
    QCOMPARE(before.at("/gone").at(0), window.TreeModel()->SizeText(4 * (2 << 20) + 40 * 1024));
    uint64_t goneOnDisk = 0;  // the same on disk
    const TNTFS_FILES* engine = window.Scanner().Engine();
    for (const TFileEntry* e : engine->Entries) {
      const QString path = QString::fromStdU16String(engine->FullPath(e));
      if (!e->IsFolder() && path.startsWith(tree + QStringLiteral("/gone/")) && !path.endsWith(QStringLiteral("/g1")))
        goneOnDisk += engine->DiskSize(e);
    }
    QVERIFY(goneOnDisk > 0);
    QCOMPARE(before.at("/gone").at(1), window.TreeModel()->SizeText(goneOnDisk));
    const QString usedBefore = window.Scan().lblSpaceUsed->text();

    QVERIFY(Switch(window, "actSizesOnDisk"));
    QString diff = Differences(before, TreeFigures(window));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("on disk: ") + diff));
    QVERIFY(Switch(window, "actSizesApparent"));
    diff = Differences(before, TreeFigures(window));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("apparent again: ") + diff));
    QCOMPARE(window.Scan().lblSpaceUsed->text(), usedBefore);

    // The live updates go on from there: one more deletion takes only its own figures out.
    QVERIFY(Switch(window, "actSizesOnDisk"));
    QVERIFY(QFile::remove(tree + QStringLiteral("/part/p2")));
    QVERIFY(WaitMarked(window, {{"part", "[", "p2"}}));
    QVERIFY(Switch(window, "actSizesApparent"));
    const std::map<QString, QStringList> after = TreeFigures(window);
    QCOMPARE(after.at("/part").at(0), window.TreeModel()->SizeText(3 * 300 * 1024));
    QCOMPARE(after.at("/gone").at(0), before.at("/gone").at(0));
    QCOMPARE(after.at("/part/[/p1").at(5), QStringLiteral("deleted"));
  }
};

TARVELO_TEST_MAIN(SizeColumnsTest)
#include "SizeColumnsTest.moc"
