// The File Types page as the user meets it: its rows against tarvelo-cli types, "Show these
// files", a folder's statistics from the item menu, deletions taken out after the refresh.
#include "FileCategory.h"
#include "ScanFixture.h"
#include "StatsRoles.h"
#include "TableBuilder.h"
#include "TestHome.h"
#include "TreeRows.h"

#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QTest>

using namespace tarvelo;

namespace {

// Rows of the types list as tarvelo-cli types --format tsv writes them, from parent's children.
QStringList TypeLines(const TWindowProbe& window, const QModelIndex& parent = {}) {
  const QAbstractItemModel* m = window.Types().vstTypes->model();
  QStringList lines;
  for (int row = 0; row < m->rowCount(parent); ++row) {
    const auto cell = [&](int column, int role) { return m->index(row, column, parent).data(role); };
    // SortRole and SizeRole give plain numbers where the display text may be formatted, so each
    // line can be compared with the CLI's output character by character.
    lines << cell(tcName, ExtensionRole).toString() + '\t' +
                 QString::fromLatin1(CategoryKey(TFileCategory(cell(tcName, CategoryRole).toInt()))) + '\t' +
                 QString::number(cell(tcFiles, SortRole).toULongLong()) + '\t' +
                 QString::number(cell(tcSize, SizeRole).toULongLong()) + '\t' +
                 cell(tcLargest, Qt::DisplayRole).toString();
  }
  return lines;
}

// A command that times out after 20 seconds or exits with a code other than 0 gives one line of
// text instead of rows, so the caller's comparison fails and shows the reason. Skipping empty
// parts drops the piece after the last newline.
QStringList CliLines(const QString& command, const QString& source) {
  QProcess cli;
  cli.start(QStringLiteral(TARVELO_CLI), {command, source, QStringLiteral("--format"), QStringLiteral("tsv")});
  if (!cli.waitForFinished(20000) || cli.exitCode() != 0) return {QStringLiteral("tarvelo-cli failed")};
  return QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Searches one level only: an extension below a kind is found just when that kind's index is
// passed as parent. The match is on the whole caption, and an invalid index means there is no such
// row.
QModelIndex TypeRow(const TWindowProbe& window, const QString& caption, const QModelIndex& parent = {}) {
  const QAbstractItemModel* m = window.Types().vstTypes->model();
  for (int row = 0; row < m->rowCount(parent); ++row)
    if (m->index(row, tcName, parent).data().toString() == caption) return m->index(row, tcName, parent);
  return {};
}

// The row is scrolled into view first, because visualRect is in viewport coordinates and a click
// outside the viewport would miss the row.
void Click(QTreeView* view, const QModelIndex& index) {
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// The folder is made here because saving an image does not create it, and the tests verify that
// the save worked.
QString ShotPath(const QString& name) {
  QDir().mkpath(QStringLiteral(TARVELO_SCREENSHOT_DIR));
  return QStringLiteral(TARVELO_SCREENSHOT_DIR "/") + name;
}

}  // namespace

// The tests share the fixture and the temporary folder, but each makes a window of its own, which
// is gone before these members are.
class TypesPageTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Tree;

  // A tree of known types: images and disk images in two folders, files without extension,
  // spellings in both cases.
  QString MakeTree() {
    const QString root = Tree.path();
    // Eleven files but eight extensions: jpg and iso each occur in two spellings that count as
    // one, and Makefile and .bashrc both count as having none. The tests' row counts and sums rest
    // on these names and sizes.
    MakeFile(root, QStringLiteral("photos/a.jpg"), 3000);
    MakeFile(root, QStringLiteral("photos/b.JPG"), 5000);
    MakeFile(root, QStringLiteral("photos/raw/c.jpeg"), 700);
    MakeFile(root, QStringLiteral("images/disk.iso"), 90000);
    MakeFile(root, QStringLiteral("images/old/other.ISO"), 20000);
    MakeFile(root, QStringLiteral("images/notes.txt"), 120);
    MakeFile(root, QStringLiteral("src/main.cpp"), 4000);
    MakeFile(root, QStringLiteral("src/main.h"), 400);
    MakeFile(root, QStringLiteral("src/Makefile"), 300);
    MakeFile(root, QStringLiteral(".bashrc"), 50);
    MakeFile(root, QStringLiteral("backup.tar.gz"), 40000);
    return root;
  }

  // The files must exist before the call. A scan that does not finish gives an empty window, so
  // callers test window.get() before they use it.
  TTestWindow Scanned(const QString& root) {
    TStartupContext context = Fixture.Context();
    // Answers the folder dialog at once. The lambda holds its own copy of root, since it is kept
    // in the context beyond this statement.
    context.Scan.PickFolder = [root](QWidget*, const QString&) { return root; };
    auto window = Fixture.Make(std::move(context));
    window->resize(1100, 650);
    window->show();
    ClickScan(window, ItemIndex(window, QStringLiteral("<Select Directory...>")));
    if (!WaitForScan(window)) return {};
    window.Pages()->setCurrentWidget(window.tsTypes());
    // The result is dropped on purpose: callers check Built() themselves, so a timeout fails in
    // the test that needed the page.
    static_cast<void>(QTest::qWaitFor([&] { return window.TypesView().Built(); }, 20000));
    return window;
  }

private slots:
  void RowsEqualTheCli() {
    const QString root = MakeTree();
    auto window = Scanned(root);
    QVERIFY(window.get() && window.TypesView().Built());
    window.Types().vstTypes->expandAll();
    QVERIFY(window->grab().save(ShotPath(QStringLiteral("22-types-folder.png"))));
    const QStringList cli = CliLines(QStringLiteral("types"), root);
    QCOMPARE(cli.size(), 8);
    // Grouped: each kind's extensions are the CLI's rows of that kind, in its order.
    const QAbstractItemModel* m = window.Types().vstTypes->model();
    QCOMPARE(m->rowCount(), 6);  // disk images, archives, images, source code, documents, other
    for (int row = 0; row < m->rowCount(); ++row) {
      const QModelIndex kind = m->index(row, tcName);
      const QString key = QString::fromLatin1(CategoryKey(TFileCategory(kind.data(CategoryRole).toInt())));
      // The tabs tie the key to the whole second column. Without them a folder such as /images/ in
      // a path, or a key that is part of a longer one, would match too.
      QCOMPARE(TypeLines(window, kind), cli.filter(QRegularExpression("^[^\t]*\t" + key + "\t")));
    }
    QCOMPARE(m->index(0, tcName).data().toString(), QStringLiteral("Disk images and virtual disks"));
    // Flat: the rows are the CLI's, row by row.
    QTest::mouseClick(window.Types().cbGroupByKind, Qt::LeftButton);
    // TypeLines asks the view for its model again, while m from above stays in use below, so
    // regrouping has to keep the same model object.
    QCOMPARE(TypeLines(window), cli);
    // Both spellings add up, 90000 + 20000 = 110000, and the path is that of the larger file.
    QCOMPARE(cli.first(), "iso\tdisk-images\t2\t110000\t" + root + "/images/disk.iso");
    // A click on a header sorts by that column; a second one reverses.
    QHeaderView* header = window.Types().vstTypes->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(tcFiles) + 5, header->height() / 2));
    const auto files = [&] {
      std::vector<qulonglong> column;
      for (int row = 0; row < m->rowCount(); ++row)
        column.push_back(m->index(row, tcFiles).data(SortRole).toULongLong());
      return column;
    };
    const std::vector<qulonglong> first = files();
    // Either direction will do for the first click; the test only needs the second to be its
    // reverse. The next check rules out a column of equal values, which would pass as sorted both
    // ways.
    QVERIFY(std::is_sorted(first.begin(), first.end()) || std::is_sorted(first.rbegin(), first.rend()));
    QVERIFY(first.front() != first.back());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(tcFiles) + 5, header->height() / 2));
    std::vector<qulonglong> second = files();
    // Only the counts are compared, so rows with equal counts may come in any order.
    std::reverse(second.begin(), second.end());
    QCOMPARE(second, first);
    QCOMPARE(m->rowCount(), cli.size());
    // The ages as the CLI counts them.
    QStringList ages;
    const QAbstractItemModel* a = window.Types().vstAges->model();
    for (int group = 0; group < a->rowCount(); ++group)
      for (int row = 0; row < a->rowCount(a->index(group, 0)); ++row) {
        // Periods are children of their group's first column, so the other columns are reached as
        // siblings of the period's cell.
        const QModelIndex period = a->index(row, acPeriod, a->index(group, 0));
        ages << period.data().toString() + '\t' +
                    QString::number(period.siblingAtColumn(acFiles).data(SortRole).toULongLong()) + '\t' +
                    QString::number(period.siblingAtColumn(acSize).data(SizeRole).toULongLong());
      }
    QCOMPARE(ages, CliLines(QStringLiteral("ages"), root));
  }

  void ShowTheseFilesFiltersTheFileView() {
    const QString root = MakeTree();
    auto window = Scanned(root);
    QVERIFY(window.get() && window.TypesView().Built());
    QTreeView* types = window.Types().vstTypes;
    const QModelIndex kind = TypeRow(window, QStringLiteral("Images"));
    QVERIFY(kind.isValid());
    types->expand(kind);
    Click(types, kind);
    QVERIFY(!window.Types().btnShowFiles->isEnabled());  // a kind is no extension
    Click(types, TypeRow(window, QStringLiteral("jpg"), kind));
    QVERIFY(window.Types().btnShowFiles->isEnabled());
    QTest::mouseClick(window.Types().btnShowFiles, Qt::LeftButton);
    QCOMPARE(window.Search().edFileSearch->text(), QStringLiteral("*.jpg"));
    QCOMPARE(window.Pages()->currentWidget(), window.tsFiles());
    QTRY_VERIFY(window.FileView().Built() && !window.FileView().Busy());
    QStringList listed;
    for (const TFileEntry* e : window.FilesModel()->Rows())
      listed << QString::fromStdU16String(window.Scanner().Engine()->FullPath(e));
    // Largest first, 5000 before 3000. The filter ignores case, so b.JPG is listed, while c.jpeg
    // does not fit *.jpg.
    QCOMPARE(listed, (QStringList{root + "/photos/b.JPG", root + "/photos/a.jpg"}));

    // Names without an extension have no wildcard.
    window.Pages()->setCurrentWidget(window.tsTypes());
    const QModelIndex other = TypeRow(window, QStringLiteral("Other"));
    types->expand(other);
    Click(types, TypeRow(window, QStringLiteral("(none)"), other));
    QVERIFY(!window.Types().btnShowFiles->isEnabled());
  }

  void FolderStatisticsAndDeletions() {
    const QString root = MakeTree();
    auto window = Scanned(root);
    QVERIFY(window.get() && window.TypesView().Built());
    // "Statistics of this folder" from the item menu of images/.
    window.Pages()->setCurrentWidget(window.tsTree());
    const QModelIndex images = TreeRow(window, {QStringLiteral("images")});
    QVERIFY(images.isValid());
    SelectRows(window, {{QStringLiteral("images")}});
    QStringList seen;
    // Set before the event is sent, because the menu holds up sendEvent until it closes: seen is
    // read right after it without waiting. If no menu opens, seen stays empty and the comparison
    // below fails.
    QTimer::singleShot(50, [&seen] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* entry : menu->actions()) seen << entry->text();
      // With no entry active the first Down goes to the first one, so four reach the entry at
      // index 3, the one checked below. A change in the menu's order must change both.
      for (int i = 0; i < 4; ++i) QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at = window.vst()->visualRect(images).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window.vst()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(window.vst()->viewport(), &event);
    QCOMPARE(seen.value(3), QStringLiteral("Statistics of this folder"));
    QCOMPARE(window.Pages()->currentWidget(), window.tsTypes());
    QTRY_VERIFY(!window.TypesView().Busy());
    QVERIFY(window.Types().btnWholeScan->isVisible());
    QTest::mouseClick(window.Types().cbGroupByKind, Qt::LeftButton);
    // Subfolders count: old/other.ISO is part of the 110000, while files outside images/ are left
    // out.
    QCOMPARE(TypeLines(window), (QStringList{"iso\tdisk-images\t2\t110000\t" + root + "/images/disk.iso",
                                             "txt\tdocuments\t1\t120\t" + root + "/images/notes.txt"}));

    // A deleted file leaves the statistics once the totals are refreshed.
    TFileEntry* disk = nullptr;
    for (TFileEntry* e : window.Scanner().Engine()->Entries)
      if (e->NameView() == u"disk.iso") disk = e;
    QVERIFY(disk);
    window.Live().MarkFileDeleted(disk);
    window.Live().RefreshAfterMarks();
    // 110000 - 90000 leaves 20000 in one file, and the largest is now the one in old/.
    QTRY_COMPARE(TypeLines(window).value(0), "iso\tdisk-images\t1\t20000\t" + root + "/images/old/other.ISO");

    // Back to the whole scan.
    QTest::mouseClick(window.Types().btnWholeScan, Qt::LeftButton);
    QTRY_VERIFY(!window.TypesView().Busy());
    QVERIFY(!window.Types().btnWholeScan->isVisible());
    // Still eight, since other.ISO keeps the iso row alive.
    QCOMPARE(TypeLines(window).size(), 8);
  }

  // Names that end in a different "extension" each (hashes, dates): the list takes the largest.
  void ManyExtensionsShowTheLargest() {
    test::TTable t;
    TFileEntry* root = t.Root();
    // Sizes run from 1 to 2500, all different, so the order by size is certain: x2499 with 2500
    // bytes comes first, and the 500 smallest fall off a list of 2,000.
    for (int i = 0; i < 2500; ++i) t.File(root, QStringLiteral("f.x%1").arg(i).toStdU16String(), uint64_t(i) + 1);
    auto window = Fixture.Make();
    LoadResults(window, t.Release());
    window.Pages()->setCurrentWidget(window.tsTypes());
    QTRY_VERIFY(window.TypesView().Built());
    QTest::mouseClick(window.Types().cbGroupByKind, Qt::LeftButton);
    const QStringList lines = TypeLines(window);
    QCOMPARE(lines.size(), 2000);
    QCOMPARE(lines.first(), QStringLiteral("x2499\tother\t1\t2500\tC:\\f.x2499"));
    QVERIFY(window.Types().lblScope->text().endsWith("(the largest 2,000 of 2,500 extensions)"));
  }

  // The page after a scan of a real MFT dump (a screenshot to look at).
  void AfterADumpScan() {
    const QString dump = UnpackedFixture("tdungan.MFT");
    if (!QFile::exists(dump)) QSKIP("no shared fixtures");
    TStartupContext context = Fixture.Context();
    // Answers the file dialog with the dump's path, as PickFolder does for a folder.
    context.Scan.OpenDumpFile = [dump](QWidget*) { return dump; };
    auto window = Fixture.Make(std::move(context));
    window->resize(1100, 650);
    window->show();
    ClickScan(window, ItemIndex(window, QStringLiteral("<MFT file>")));
    QVERIFY(WaitForScan(window));
    window.Pages()->setCurrentWidget(window.tsTypes());
    QTRY_VERIFY(window.TypesView().Built());
    const QStringList cli = CliLines(QStringLiteral("types"), dump);
    QTest::mouseClick(window.Types().cbGroupByKind, Qt::LeftButton);
    // Also catches a failed command, which gives a single line, and makes sure there are ten rows
    // to compare.
    QVERIFY(cli.size() > 100);
    // Paths of dumps have backslashes, which the CLI writes single as the separator.
    QCOMPARE(TypeLines(window).mid(0, 10), cli.mid(0, 10));
    // Grouped again, so that the first row is a kind with extensions to expand for the picture.
    QTest::mouseClick(window.Types().cbGroupByKind, Qt::LeftButton);
    window.Types().vstTypes->expand(window.Types().vstTypes->model()->index(0, 0));
    QVERIFY(window->grab().save(ShotPath(QStringLiteral("22-types-dump.png"))));
  }
};

TARVELO_TEST_MAIN(TypesPageTest)
#include "TypesPageTest.moc"
