// The shared selection through the real window: it follows the current row of the view on the
// shown page, as clicks and keys move it, while each view keeps its own rows; the item actions
// take their view from it; it forgets its item before the results go.
#include "EntryNameText.h"
#include "ScanFixture.h"
#include "TextConv.h"
#include "TreeRows.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

using namespace tarvelo;

namespace {

class ItemSelectionTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;

  static void ClickRow(QTreeView* view, const QModelIndex& index) {
    // The Size column: a click in the Folder column may land on the expand arrow.
    const QRect cell = view->visualRect(index.siblingAtColumn(2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  }
  static void ClickPage(const TWindowProbe& window, QWidget* page) {
    auto* tabs = window.Pages()->findChild<QTabBar*>();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(window.Pages()->indexOf(page)).center());
  }
  static QString NameOf(const TFileEntry* e) { return e ? ToQString(e->NameView()) : QStringLiteral("<none>"); }
  // The paths the item actions would act on, below root.
  static QStringList ActionPaths(const TWindowProbe& window, const QString& root) {
    QStringList paths;
    for (const TSelectedItem& item : window.ItemActions().GetSelectedItems(false, false))
      paths << QString::fromStdU16String(item.Path).mid(root.size());
    return paths;
  }

private slots:
  void initTestCase() { QVERIFY(Work.isValid()); }

  void FollowsTheShownViewsCurrentRow() {
    const QString root = Work.filePath(QStringLiteral("tree"));
    MakeFile(root, QStringLiteral("big.bin"), 5000);
    MakeFile(root, QStringLiteral("A/a1"), 3000);
    MakeFile(root, QStringLiteral("A/a2"), 2000);
    MakeFile(root, QStringLiteral("top.txt"), 10);
    auto window = Fixture.Make(Fixture.Context({root}));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(QTest::qWaitFor([&] { return window.Scanner().Ready() && !window.Scanner().ScanRunning(); }, 30000));
    const TItemSelection& selection = window.Selection();
    QSignalSpy changed(&selection, &TItemSelection::Changed);
    const TTreeModel& tree = *window.TreeModel();

    // Tree page, rows by size: A (5000), big.bin (5000, after A by name), top.txt.
    const QModelIndex a = TreeRow(window, {"A"});
    ClickRow(window.vst(), a);
    QCOMPARE(selection.View(), TItemView::Tree);
    QCOMPARE(selection.Node(), tree.NodeOf(a));
    QCOMPARE(NameOf(selection.Entry()), QStringLiteral("A"));
    QCOMPARE(changed.count(), 1);
    QTest::keyClick(window.vst(), Qt::Key_Down);  // A is collapsed: its sibling below
    const QModelIndex below = window.vst()->currentIndex();
    QVERIFY(below != a && below.isValid());
    QCOMPARE(selection.Node(), tree.NodeOf(below));
    QCOMPARE(selection.Entry(), tree.Nodes().Entry(tree.NodeOf(below)));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(ActionPaths(window, root), QStringList{QLatin1Char('/') + NameOf(selection.Entry())});

    // The file page: its own list and current row; the tree's stays where it was.
    ClickPage(window, window.tsFiles());
    QVERIFY(QTest::qWaitFor([&] { return window.FileView().Built() && !window.FileView().Busy(); }));
    QCOMPARE(selection.View(), TItemView::Files);
    QCOMPARE(selection.Entry(), window.FilesModel()->Entry(window.vstFiles()->currentIndex()));
    const QModelIndex a1 = window.FilesModel()->index(1, 0);  // big.bin, a1, a2, top.txt
    ClickRow(window.vstFiles(), a1);
    QCOMPARE(NameOf(selection.Entry()), QStringLiteral("a1"));
    QCOMPARE(selection.Node(), TFolderModel::NoNode);
    QCOMPARE(ActionPaths(window, root), QStringList{QStringLiteral("/A/a1")});
    QTest::keyClick(window.vstFiles(), Qt::Key_Down);
    QCOMPARE(NameOf(selection.Entry()), QStringLiteral("a2"));
    QCOMPARE(window.vst()->currentIndex(), below);

    // Back on the tree page the tree's row counts again; the About page has none.
    ClickPage(window, window.tsTree());
    QCOMPARE(selection.View(), TItemView::Tree);
    QCOMPARE(selection.Node(), tree.NodeOf(below));
    QCOMPARE(window.vstFiles()->currentIndex().row(), 2);
    ClickPage(window, window.tsAbout());
    QCOMPARE(selection.View(), TItemView::None);
    QVERIFY(!selection.Entry());
    QVERIFY(ActionPaths(window, root).isEmpty());

    // A new scan: the item is gone from the selection before the table it points into.
    ClickPage(window, window.tsTree());
    QVERIFY(selection.Entry());
    bool forgotten = false;
    QObject listening;  // goes before the window does, which releases its results once more
    connect(&window.Scanner(), &TScanController::Releasing, &listening,
            [&] { forgotten = !selection.Entry() && window.Scanner().Engine() && window.Scanner().Folders(); });
    window.Actions()->actScan->trigger();  // F5: the same folder again
    QVERIFY(WaitForScan(window));
    QVERIFY(forgotten);
    QVERIFY(window.Scanner().Ready());
    QCOMPARE(selection.View(), TItemView::Tree);
    ClickRow(window.vst(), TreeRow(window, {"top.txt"}));
    QCOMPARE(NameOf(selection.Entry()), QStringLiteral("top.txt"));
  }
};

}  // namespace

QTEST_MAIN(ItemSelectionTest)
#include "ItemSelectionTest.moc"
