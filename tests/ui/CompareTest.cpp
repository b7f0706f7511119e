// File > "Compare With Saved Scan..." as the user meets it: a folder scanned and saved, then
// changed on disk (a file grown, one added, one removed) and scanned again; the comparison with
// the saved scan shows the Change column, the marks and the gone rows in both views and the
// current item's change in the scan panel, and "Stop Comparing" gives the views back as they were.
#include "ChangeMarks.h"
#include "ColumnTable.h"
#include "ScanFixture.h"
#include "TestHome.h"
#include "TreeRows.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>

using namespace tarvelo;

namespace {

// The names of a tree row's children, in their order.
QStringList ChildNames(const TTestWindow& window, const QModelIndex& parent) {
  // Order matters to the callers: each compares this list with an exact sequence, so a wrong sort
  // fails as surely as a missing row does. Only the direct children are read.
  QStringList names;
  for (int row = 0; row < window.TreeModel()->rowCount(parent); ++row)
    names << window.TreeModel()->index(row, 0, parent).data().toString();
  return names;
}

// An invalid row and an empty cell both come back as an empty string, since Qt gives an empty
// QVariant for either. Where the difference matters, the row's validity or its state has to be
// checked as well.
QString Cell(const QModelIndex& row, int column, int role = Qt::DisplayRole) {
  return row.siblingAtColumn(column).data(role).toString();
}

// Walks the visual positions and maps each to its logical section, so the list has the
// left-to-right order on screen. That lets the test check where a column appears, not just that it
// does.
QStringList VisibleHeaders(const QTreeView* view) {
  QStringList shown;
  const QHeaderView* header = view->header();
  for (int v = 0; v < header->count(); ++v)
    if (!header->isSectionHidden(header->logicalIndex(v)))
      shown << view->model()->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
  return shown;
}

// Matches the full path, which is what the file view's name column holds, and gives an invalid
// index when no row has it.
QModelIndex FileRow(const TTestWindow& window, const QString& path) {
  for (int row = 0; row < window.FilesModel()->rowCount(); ++row) {
    const QModelIndex index = window.FilesModel()->index(row, FileNameColumn);
    if (index.data().toString() == path) return index;
  }
  return {};
}

// Takes a logical column and clicks the middle of its section, away from the edges where a drag
// would resize it. The click goes to the header's viewport because the computed position is in
// that viewport's coordinates.
void ClickHeader(QTreeView* view, int column) {
  QHeaderView* header = view->header();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class CompareTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;

  QString Tree() const { return Fixture.Folder.filePath(QStringLiteral("data")); }
  // The save and open dialogs are both replaced by functions returning this path, so the scan that
  // was saved is the one compared with.
  QString Saved() const { return Fixture.Folder.filePath(QStringLiteral("snapshot.json")); }

private slots:
  void ComparisonShowsTheChangesAndStopGivesTheViewsBack() {
    MakeFile(Tree(), QStringLiteral("keep.txt"), 5'000'000);
    MakeFile(Tree(), QStringLiteral("grow.bin"), 10'000);
    MakeFile(Tree(), QStringLiteral("gone.log"), 50'000);
    MakeFile(Tree(), QStringLiteral("docs/a.txt"), 100);
    MakeFile(Tree(), QStringLiteral("docs/old.txt"), 7'000);
    TStartupContext context = Fixture.Context();
    // Stands in for the folder dialog, which would otherwise wait for a user.
    context.Scan.PickFolder = [this](QWidget*, const QString&) { return Tree(); };
    auto window = Fixture.Make(std::move(context));
    window->show();
    window->resize(1280, 800);  // larger than the test's screen, which the first show fits
    ClickScan(window, ItemIndex(window, QStringLiteral("<Select Directory...>")));
    QVERIFY(WaitForScan(window));
    QVERIFY(!window.Menu().mnuStopComparing->isEnabled());
    window.Snapshots().SaveDialog = [this](QWidget*, const QString&, const QStringList&) { return Saved(); };
    window.Menu().mnuSaveScanAs->trigger();
    QVERIFY(QFile::exists(Saved()));

    // With old.txt removed below, docs goes from 7,100 bytes (100 + 7,000) to 300,100 (100 +
    // 300,000), a net growth of 293,000.
    MakeFile(Tree(), QStringLiteral("grow.bin"), 2'000'000);
    MakeFile(Tree(), QStringLiteral("docs/new.txt"), 300'000);
    QVERIFY(QFile::remove(Tree() + QStringLiteral("/gone.log")));
    QVERIFY(QFile::remove(Tree() + QStringLiteral("/docs/old.txt")));
    window.Actions()->actScan->trigger();  // the same folder again
    QVERIFY(WaitForScan(window));
    window.Actions()->actDisplayBytes->trigger();  // exact figures
    // Created before the comparison starts, so it watches the model through the gone rows coming
    // in, the sorting and the rows leaving again. A broken model rule is reported as a test
    // failure.
    QAbstractItemModelTester tester(window.TreeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QModelIndex root = window.TreeModel()->RootIndex();
    // An expanded folder and a current row are set up first, so that the checks further down can
    // tell whether the comparison keeps them.
    window.vst()->expand(TreeRow(window, {"docs"}));
    window.vst()->setCurrentIndex(TreeRow(window, {"docs"}));
    const QStringList rowsBefore = ChildNames(window, root);
    const QStringList treeColumns = VisibleHeaders(window.vst()), fileColumns = VisibleHeaders(window.vstFiles());
    // Largest first: 5,000,000, then 2,000,000, then 300,100 for docs.
    QCOMPARE(rowsBefore, QStringList({"keep.txt", "grow.bin", "docs"}));

    window.Compare().OpenDialog = [this](QWidget*) { return Saved(); };
    QVERIFY(window.Menu().mnuCompare->isEnabled());
    window.Menu().mnuCompare->trigger();
    // The comparison finishes through the event loop, so the test has to keep it running until
    // Busy() ends. Checking Comparing() any earlier could see the state from before the result.
    QVERIFY(QTest::qWaitFor([&] { return !window.Compare().Busy(); }, 20000));
    QVERIFY2(window.Compare().Comparing(), qPrintable(window.Scan().lblStatus->text()));
    QVERIFY(window.Menu().mnuStopComparing->isEnabled());
    QVERIFY(Fixture.Errors.isEmpty());

    // The Change column beside Size; the rows' changes, states and glyphs.
    QStringList withChange = treeColumns;
    // The expected list is the earlier one with a single insertion, so this also proves that no
    // other column moved, appeared or vanished.
    withChange.insert(withChange.indexOf(QStringLiteral("Size")) + 1, QStringLiteral("Change"));
    QCOMPARE(VisibleHeaders(window.vst()), withChange);
    struct TRowCase {
      QStringList Path;
      const char* Change;
      const char* State;
      const char* Glyph;
    };
    // The empty path is the root. Its change is the sum of what lies below, losses included:
    // 1,990,000 + 293,000 - 50,000 = 2,233,000. A new file counts its whole size as growth but has
    // its own state and glyph, while an unchanged one has the state "same" with an empty change
    // and glyph.
    const TRowCase rows[] = {
        {{}, "+2,233,000", "grown", "\u25B2"},     {{"grow.bin"}, "+1,990,000", "grown", "\u25B2"},
        {{"docs"}, "+293,000", "grown", "\u25B2"}, {{"docs", "new.txt"}, "+300,000", "new", "\u271A"},
        {{"docs", "a.txt"}, "", "same", ""},       {{"keep.txt"}, "", "same", ""},
    };
    for (const TRowCase& c : rows) {
      const QModelIndex row = TreeRow(window, c.Path);
      QVERIFY2(row.isValid(), qPrintable(c.Path.join('/')));
      QCOMPARE(Cell(row, TreeChangeColumn), QString::fromUtf8(c.Change));
      QCOMPARE(Cell(row, 0, ChangeStateRole), QString::fromUtf8(c.State));
      QCOMPARE(Cell(row, 0, ChangeGlyphRole), QString::fromUtf8(c.Glyph));
    }
    // The gone file under its old folder, after the present ones, with its old size.
    const QModelIndex gone = TreeRow(window, {"gone.log"});
    QVERIFY(gone.isValid());
    // Rows 0 to 2 are the three items still on disk.
    QCOMPARE(gone.row(), 3);
    QCOMPARE(gone.parent(), root);
    QCOMPARE(Cell(gone, 0, ChangeStateRole), QStringLiteral("gone"));
    QCOMPARE(Cell(gone, colSize), QStringLiteral("50,000"));
    QCOMPARE(Cell(gone, TreeChangeColumn), QStringLiteral("-50,000"));
    QVERIFY(!window.TreeModel()->hasChildren(gone));
    QVERIFY(window.vst()->isExpanded(TreeRow(window, {"docs"})));
    QCOMPARE(window.vst()->currentIndex(), TreeRow(window, {"docs"}));

    // The selection summary follows the current row, a gone one too.
    QVERIFY(window.Scan().lblChange->isVisible());
    QCOMPARE(window.Scan().lblChange->text(), QStringLiteral("docs: \u25B2 grown +293,000"));
    window.vst()->setCurrentIndex(gone);
    QCOMPARE(window.Scan().lblChange->text(), QStringLiteral("gone.log: \u2716 gone -50,000"));
    // A loss inside a folder that grew as a whole: old.txt shows its own -7,000, not the +293,000
    // of docs.
    window.vst()->setCurrentIndex(TreeRow(window, {"docs", "old.txt"}));  // from one gone row to another
    QCOMPARE(window.Scan().lblChange->text(), QStringLiteral("old.txt: \u2716 gone -7,000"));
    // Back to gone.log, for the check just below and so that the sorting starts with a gone row as
    // the current one.
    window.vst()->setCurrentIndex(gone);
    // A gone row is nothing to act on.
    QVERIFY(!window.Selection().Entry());

    // Sorted by Change, largest growth first; the gone row stays after the present ones.
    ClickHeader(window.vst(), TreeChangeColumn);
    QCOMPARE(window.vst()->header()->sortIndicatorSection(), TreeChangeColumn);
    QCOMPARE(window.vst()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The first click sorts downwards: 1,990,000, 293,000, then no change.
    QCOMPARE(ChildNames(window, root), QStringList({"grow.bin", "docs", "keep.txt", "gone.log"}));
    ClickHeader(window.vst(), TreeChangeColumn);
    // In plain ascending order -50,000 would come first. The gone row still comes last, so it is
    // kept out of the ordering in both directions.
    QCOMPARE(ChildNames(window, root), QStringList({"keep.txt", "docs", "grow.bin", "gone.log"}));
    // The row is looked up by name again, because sorting may have moved it.
    QCOMPARE(window.vst()->currentIndex(), TreeRow(window, {"gone.log"}));

    // The file view: the same changes, sortable by them.
    window.Pages()->setCurrentWidget(window.tsFiles());
    // Four files are on disk now: keep.txt, grow.bin, a.txt and new.txt. The two gone files get no
    // row in this view.
    QVERIFY(QTest::qWaitFor([&] { return window.FilesModel()->rowCount() == 4; }, 10000));
    withChange = fileColumns;
    withChange.insert(withChange.indexOf(QStringLiteral("Size")) + 1, QStringLiteral("Change"));
    QCOMPARE(VisibleHeaders(window.vstFiles()), withChange);
    const QModelIndex grown = FileRow(window, Tree() + QStringLiteral("/grow.bin"));
    const QModelIndex added = FileRow(window, Tree() + QStringLiteral("/docs/new.txt"));
    QCOMPARE(Cell(grown, FileChangeColumn), QStringLiteral("+1,990,000"));
    QCOMPARE(Cell(grown, 0, ChangeStateRole), QStringLiteral("grown"));
    QCOMPARE(Cell(added, 0, ChangeStateRole), QStringLiteral("new"));
    QCOMPARE(Cell(added, 0, ChangeGlyphRole), QStringLiteral("\u271A"));
    QCOMPARE(Cell(FileRow(window, Tree() + QStringLiteral("/keep.txt")), FileChangeColumn), QString());
    window.vstFiles()->setCurrentIndex(added);
    // The panel gives the bare name, although the row itself shows the full path.
    QCOMPARE(window.Scan().lblChange->text(), QStringLiteral("new.txt: \u271A new +300,000"));
    ClickHeader(window.vstFiles(), FileChangeColumn);
    QCOMPARE(window.vstFiles()->header()->sortIndicatorSection(), FileChangeColumn);
    QCOMPARE(window.FilesModel()->index(0, 0).data().toString(), Tree() + QStringLiteral("/grow.bin"));
    QCOMPARE(window.FilesModel()->index(1, 0).data().toString(), Tree() + QStringLiteral("/docs/new.txt"));

    // Stop Comparing: the rows, the columns and the orders as before.
    window.Menu().mnuStopComparing->trigger();
    QVERIFY(!window.Compare().Comparing());
    QVERIFY(!window.Menu().mnuStopComparing->isEnabled());
    QCOMPARE(VisibleHeaders(window.vst()), treeColumns);
    QCOMPARE(VisibleHeaders(window.vstFiles()), fileColumns);
    // Both views were last sorted by Change, a column that is now hidden, so the sorting has to
    // return to Size.
    QCOMPARE(window.vst()->header()->sortIndicatorSection(), SizeColumn);
    QCOMPARE(window.vstFiles()->header()->sortIndicatorSection(), SizeColumn);
    // The tree's last order was ascending, so equality here shows that the direction came back
    // too, not only the column.
    QCOMPARE(ChildNames(window, root), rowsBefore);
    QVERIFY(!TreeRow(window, {"gone.log"}).isValid());
    QVERIFY(window.vst()->isExpanded(TreeRow(window, {"docs"})));
    QCOMPARE(window.FilesModel()->index(0, 0).data().toString(), Tree() + QStringLiteral("/keep.txt"));
    QCOMPARE(window.FilesModel()->index(1, 0).data().toString(), Tree() + QStringLiteral("/grow.bin"));
    // Reads the raw value rather than going through Cell, which would turn it into an empty
    // string. Without a comparison there is no state at all, which differs from the "same" of an
    // unchanged file.
    QCOMPARE(window.FilesModel()->index(0, 0).data(ChangeStateRole), QVariant());
    QCOMPARE(Cell(TreeRow(window, {"grow.bin"}), TreeChangeColumn), QString());
    QVERIFY(window.Scan().lblChange->isHidden());
    QVERIFY(Fixture.Errors.isEmpty());
  }

  void ScreenshotsOfAComparison() {
    // A few folders of a home, saved, then changed: something grown, shrunk, new, gone.
    const QString tree = Tree() + QStringLiteral("2");
    // The sizes need 64 bits: 4,000,000,000 is beyond a signed 32-bit integer. Projects/build
    // mixes both directions, +60,000,000 and -380,000,000, so the folder shrinks by 320,000,000
    // although one of its files grew.
    const struct {
      const char* Path;
      qint64 Before, After;  // -1: not there
    } files[] = {
        {"Videos/holiday.mkv", 700'000'000, 700'000'000},
        {"Videos/new-recording.mp4", -1, 1'200'000'000},
        {"Downloads/installer.iso", 4'000'000'000, -1},
        {"Downloads/notes.pdf", 2'000'000, 2'000'000},
        {"Downloads/archive.zip", -1, 80'000'000},
        {"Projects/build/app.o", 30'000'000, 90'000'000},
        {"Projects/build/cache.bin", 500'000'000, 120'000'000},
        {"Projects/src/main.cpp", 40'000, 42'000},
        {"Projects/src/old.cpp", 12'000, -1},
        {"Music/album/01.flac", 30'000'000, 30'000'000},
        {"Music/album/02.flac", 28'000'000, 28'000'000},
        {".cache/thumbs.db", 60'000'000, 210'000'000},
    };
    // Files with -1 here are left out of the saved scan and so turn up as new later.
    for (const auto& f : files)
      if (f.Before >= 0) MakeFile(tree, QString::fromUtf8(f.Path), f.Before);
    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [tree](QWidget*, const QString&) { return tree; };
    auto window = Fixture.Make(std::move(context));
    window->show();
    window->resize(1280, 800);  // larger than the test's screen, which the first show fits
    ClickScan(window, ItemIndex(window, QStringLiteral("<Select Directory...>")));
    QVERIFY(WaitForScan(window));
    window.Snapshots().SaveDialog = [this](QWidget*, const QString&, const QStringList&) { return Saved(); };
    window.Menu().mnuSaveScanAs->trigger();
    for (const auto& f : files) {
      const QString path = tree + QLatin1Char('/') + QString::fromUtf8(f.Path);
      if (f.After < 0) QFile::remove(path);
      else MakeFile(tree, QString::fromUtf8(f.Path), f.After);
    }
    window.Actions()->actScan->trigger();
    QVERIFY(WaitForScan(window));
    window.Actions()->actDisplayDynamic->trigger();
    // Starts from the path directly, without the menu and its dialog, which the other test covers.
    window.Compare().StartComparison(Saved());
    QVERIFY(QTest::qWaitFor([&] { return !window.Compare().Busy(); }, 20000));
    QVERIFY(window.Compare().Comparing());
    window.Pages()->setCurrentWidget(window.tsTree());
    ClickHeader(window.vst(), TreeChangeColumn);
    // Opens every folder so that the changed and gone rows inside them get into the picture.
    window.vst()->expandAll();
    window.vst()->setCurrentIndex(TreeRow(window, {"Videos", "new-recording.mp4"}));
    const QString folder = QStringLiteral(TARVELO_SCREENSHOT_DIR);
    // Saving an image does not create missing folders, so the path has to exist first.
    QDir().mkpath(folder);
    QTest::qWait(50);
    QVERIFY(window->grab().save(QDir(folder).filePath(QStringLiteral("23-compare-tree.png"))));
    window.Pages()->setCurrentWidget(window.tsFiles());
    // Twelve files are listed and two of them are removed, which leaves ten rows.
    QVERIFY(QTest::qWaitFor([&] { return window.FilesModel()->rowCount() == 10; }, 10000));
    ClickHeader(window.vstFiles(), FileChangeColumn);
    // After the sort by Change the top row is the largest growth, new-recording.mp4 with
    // 1,200,000,000, and making it current puts its change in the scan panel for the picture.
    window.vstFiles()->setCurrentIndex(window.FilesModel()->index(0, 0));
    QTest::qWait(50);
    QVERIFY(window->grab().save(QDir(folder).filePath(QStringLiteral("23-compare-files.png"))));
  }
};

TARVELO_TEST_MAIN(CompareTest)
#include "CompareTest.moc"
