// The folder tree's nodes and model: file groups, the sort over every column, the header's
// directions, the model's structure and a very deep tree.
#include "ScanFixture.h"
#include "TreeTable.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>

using namespace tarvelo;

namespace {

// Siblings whose keys tie in some columns and differ in others, names that differ in case
// only, and a file group among them.
struct TSortTable {
  TTreeTable Table;
  // In sum alpha and Beta hold 300 bytes each, beta 100, gamma 0 and the root's own four files 10.
  // Their file counts are 1, 1, 2, 0 and 4, and their newest file times 5, 5, 7, none and 6. The
  // orders expected in SortOverEveryColumn follow from these figures, so a change here shifts
  // them.
  TSortTable() {
    TFileEntry* root = Table.Root();
    TFileEntry* alpha = Table.Folder(root, u"alpha");
    // The folder x in between gives alpha one folder and one file, so its item count of 2 ties
    // with beta's two files.
    Table.File(Table.Folder(alpha, u"x"), u"f", 300, 5);
    Table.File(Table.Folder(root, u"Beta"), u"f", 300, 5);
    TFileEntry* beta = Table.Folder(root, u"beta");
    Table.File(beta, u"f1", 50, 7);
    Table.File(beta, u"f2", 50, 3);
    Table.Folder(root, u"gamma", 0x2);
    Table.File(root, u"r1", 1, 6);
    Table.File(root, u"r2", 2, 2);
    Table.File(root, u"r3", 3, 2);
    Table.File(root, u"r4", 4, 2);
  }
};

// The Folder text of the group that r1 to r4 form; it is a label only, the group's record carries
// another name.
const QString Group = QStringLiteral("[4 Files in C:\\]");

}  // namespace

// Except for the header test, which opens a window, the tests build their entries in memory, so
// sizes and times are exact.
class TreeModelTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;

private slots:
  void FilesAreGroupedFromFourOn_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("withSubfolder");
    QTest::addColumn<QStringList>("children");  // of the folder, in size order
    QTest::newRow("3 files") << 3 << true << QStringList{"sub", "f3", "f2", "f1"};
    QTest::newRow("4 files") << 4 << true << QStringList{"sub", "[4 Files in C:\\d]"};
    // The root's path already ends in a backslash, so the group's text must not add a second one.
    QTest::newRow("root with only files") << 5 << false << QStringList{"[5 Files in C:\\]"};
  }
  void FilesAreGroupedFromFourOn() {
    QFETCH(int, files);
    QFETCH(bool, withSubfolder);
    QFETCH(QStringList, children);
    TTreeTable table;
    TFileEntry* root = table.Root();
    TFileEntry* folder = withSubfolder ? table.Folder(root, u"d") : root;
    // At 1000 bytes sub outweighs the files together (10 + 20 + 30 + 40 = 100 for four), which
    // keeps it in the first row and the group in the last, where the test looks for it.
    if (withSubfolder) table.File(table.Folder(folder, u"sub"), u"big", 1000);
    // File i has 10 * i bytes and time 1 + i, so the last one is both the largest and the newest.
    // The name is built from a single digit, which holds up to nine files.
    for (int i = 1; i <= files; ++i) table.File(folder, u"f" + std::u16string(1, char16_t('0' + i)), 10 * i, 1 + i);
    TTreeModel model;
    model.Install(table.Folders(), table.Engine.get());
    const QModelIndex at = withSubfolder ? model.index(0, 0, model.RootIndex()) : model.RootIndex();
    QCOMPARE(ChildTexts(model, at), children);

    const TFolderModel& nodes = model.Nodes();
    if (files < 4) {
      QVERIFY(nodes.FileGroupRecords.empty());
      return;
    }
    QCOMPARE(nodes.FileGroupRecords.size(), size_t(1));
    const QModelIndex groupIndex = model.index(model.rowCount(at) - 1, 0, at);
    const uint32_t group = model.NodeOf(groupIndex);
    QCOMPARE(nodes.FileGroupNodes, std::vector<uint32_t>{group});
    const TFolderNodeData data = nodes.Data(group);
    QVERIFY(data.IsFileGroup);
    // The group's entry is the model's own record, not one of the table's entries.
    QCOMPARE(data.Entry, &nodes.FileGroupRecords.front().Record);
    // A group's share is measured against its folder, while the files inside are measured against
    // the group, as checked further down.
    QCOMPARE(data.PercentBase, folder);
    QCOMPARE(data.GroupModified, double(1 + files));  // the newest file
    // The sum of 10, 20 and so on: 100 for four files, 150 for five.
    QCOMPARE(data.Entry->TotalSize(), uint64_t(10 * files * (files + 1) / 2));
    QCOMPARE(data.Entry->TotalFiles(), uint32_t(files));
    QCOMPARE(data.Entry->TotalFolders(), 0u);                              // a row of files holds no folders
    QCOMPARE(data.Entry->NameView().Latin(), folder->NameView().Latin());  // the folder's own name
    QCOMPARE(model.rowCount(groupIndex), files);
    const uint32_t file = model.NodeOf(model.index(0, 0, groupIndex));
    QCOMPARE(nodes.Level(file), data.Level + 1);
    QCOMPARE(nodes.Data(file).PercentBase, data.Entry);
    QCOMPARE(model.index(0, colFiles, groupIndex).data().toString(), QString());  // files: no counts
    QCOMPARE(groupIndex.siblingAtColumn(colFolders).data().toString(), QStringLiteral("0"));
  }

  void SortOverEveryColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    const QString a = "alpha", B = "Beta", b = "beta", g = "gamma";
    // Beta and beta differ in case only and still need a fixed order; the group comes after the
    // named folders.
    QTest::newRow("Folder") << int(colFolder) << QStringList{a, B, b, g, Group};
    QTest::newRow("Percent of Parent") << int(colPercent) << QStringList{g, Group, b, a, B};
    QTest::newRow("Size") << int(colSize) << QStringList{g, Group, b, a, B};
    QTest::newRow("Files") << int(colFiles) << QStringList{g, a, B, b, Group};
    QTest::newRow("Modified") << int(colModified) << QStringList{g, a, B, Group, b};
    // The group record is a copy of the root folder: attributes 0x10 and the name "C:".
    QTest::newRow("Attributes") << int(colAttributes) << QStringList{a, B, b, Group, g};
    // Four rows tie at 0 folders and fall back to the name. The group counts as "C:" there,
    // between beta and gamma, although its text starts with a bracket.
    QTest::newRow("Folders") << int(colFolders) << QStringList{B, b, Group, g, a};
    QTest::newRow("Items") << int(colItems) << QStringList{g, B, a, b, Group};
  }
  void SortOverEveryColumn() {
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    TSortTable sample;
    TTreeModel model;
    model.Install(sample.Table.Folders(), sample.Table.Engine.get());
    model.SortTree(column, Qt::AscendingOrder);
    QCOMPARE(ChildTexts(model, model.RootIndex()), ascending);
    model.SortTree(column, Qt::DescendingOrder);
    // The exact reverse is expected, ties included, so no two siblings may compare as equal.
    QStringList descending(ascending.rbegin(), ascending.rend());
    QCOMPARE(ChildTexts(model, model.RootIndex()), descending);
    // The rows are still in descending order here, so row i + 1 holds the smaller node. The
    // comparison must say so by itself, whatever direction the tree is sorted in.
    for (int i = 0; i + 1 < ascending.size(); ++i) {
      const uint32_t first = model.NodeOf(model.index(i + 1, 0, model.RootIndex()));
      const uint32_t second = model.NodeOf(model.index(i, 0, model.RootIndex()));
      QVERIFY(model.Nodes().vstCompareNodes(first, second, column) < 0);
    }
  }

  void StructureHoldsThroughSorts() {
    TSortTable sample;
    TTreeModel model;
    // Attached before Install, so the tester checks the model's signals and indexes from the first
    // fill on.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.Install(sample.Table.Folders(), sample.Table.Engine.get());
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    // beta has two files below it, so there is an expansion that each sort could lose.
    const QPersistentModelIndex beta = model.index(2, 0, model.RootIndex());
    const QString name = beta.data().toString();
    for (int column = 0; column < TreeColumnCount; ++column) {
      // The direction alternates from column to column, so the rows really move between the sorts.
      model.SortTree(column, column % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
      QCOMPARE(beta.data().toString(), name);  // persistent indexes follow their node
      QVERIFY(view.isExpanded(beta));
    }
    // Clearing happens with the view, the tester and a persistent index still attached.
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
  }

  void DeepTreesBuildWithoutRecursion() {
    // Deeper than any stack would hold with a call per level.
    constexpr int Depth = 300000;
    TTreeTable table;
    TFileEntry* at = table.Root();
    for (int i = 0; i < Depth; ++i) at = table.Folder(at, u"d");
    table.File(at, u"leaf", 1);
    TFolderModel nodes;
    nodes.Build(table.Engine->Entries, table.Engine->Directories.Find(5));
    nodes.Sort(colFolder, false);
    // The root, the 300000 folders and the leaf.
    QCOMPARE(nodes.Count(), uint32_t(Depth + 2));
    // In a chain each node has one child at most, so the leaf is the last node however the
    // siblings are sorted.
    const uint32_t leaf = nodes.Count() - 1;
    QCOMPARE(nodes.Level(leaf), Depth + 1);
    QCOMPARE(nodes.Entry(nodes.Parent(leaf)), at);
  }

  void HeaderClicksSetColumnAndDirection() {
    const QString folder = Work.filePath(QStringLiteral("tree"));
    MakeFile(folder, QStringLiteral("a"), 1);
    auto window = Fixture.Make({folder});
    window->show();
    // The click positions are computed from the header's geometry, which is settled only once the
    // window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(QTest::qWaitFor([&] { return window.Scanner().Ready(); }));
    QHeaderView* header = window.vst()->header();
    auto click = [&](int column) {
      // The middle of the section, because a press near its edge would resize the column instead
      // of sorting.
      const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
      return std::pair(header->sortIndicatorSection(), header->sortIndicatorOrder());
    };
    using TSort = std::pair<int, Qt::SortOrder>;
    QCOMPARE(click(colSize), TSort(colSize, Qt::AscendingOrder));  // the initial column reverses
    QCOMPARE(click(colFolder), TSort(colFolder, Qt::AscendingOrder));
    QCOMPARE(click(colFolder), TSort(colFolder, Qt::DescendingOrder));
    QCOMPARE(click(colAttributes), TSort(colAttributes, Qt::AscendingOrder));
    // Figures and times start with the largest or newest on top, unlike the names and attributes
    // above.
    for (int column : {colPercent, colFiles, colModified, colFolders, colItems})
      QCOMPARE(click(column), TSort(column, Qt::DescendingOrder));
    QCOMPARE(click(colItems), TSort(colItems, Qt::AscendingOrder));
    // The indicator alone proves nothing about the rows, so the model's own sort state is compared
    // as well.
    QCOMPARE(window.TreeModel()->Nodes().SortColumn(), int(colItems));
    QVERIFY(!window.TreeModel()->Nodes().SortDescending());
  }
};

QTEST_MAIN(TreeModelTest)
#include "TreeModelTest.moc"
