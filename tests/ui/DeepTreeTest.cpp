// Deep folder chains in the real window: the keyboard walks a chain of 256 folders without losing
// its place, each cell of a row 40 levels deep stays in its column with some of its name in view,
// a cut name shows its path as the tooltip, and the arrows still expand and collapse.
#include "ScanFixture.h"
#include "TestHome.h"
#include "RowPainting.h"
#include "TreeView.h"

#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolTip>

using namespace tarvelo;

namespace {

const QString LongName = QStringLiteral("a folder whose name is longer than the column");

// base/chain/d1/.../d<depth>/end.bin, with an empty folder of LongName beside end.bin when
// asked, and base/sibling/big.bin (the larger: it sorts first).
QString MakeChain(const QString& base, int depth, bool longName) {
  QString path = base + QStringLiteral("/chain");
  for (int i = 1; i <= depth; ++i) path += QStringLiteral("/d%1").arg(i);
  MakeFile(path, QStringLiteral("end.bin"), 10);
  if (longName) QDir().mkpath(path + QLatin1Char('/') + LongName);
  MakeFile(base, QStringLiteral("sibling/big.bin"), 1000);
  return path;
}

QModelIndex Child(const QModelIndex& parent, const QString& name) {
  for (int row = 0; row < parent.model()->rowCount(parent); ++row)
    if (parent.model()->index(row, 0, parent).data().toString() == name) return parent.model()->index(row, 0, parent);
  return {};
}

// The folder d<level> of the chain below root.
QModelIndex ChainFolder(const QModelIndex& root, int level) {
  QModelIndex at = Child(root, QStringLiteral("chain"));
  for (int i = 1; i <= level && at.isValid(); ++i) at = Child(at, QStringLiteral("d%1").arg(i));
  return at;
}

bool IsIconColour(QRgb pixel) {
  // The folder pictures are yellow and brown: much more red than blue. Text, grid, selection and
  // the share bars are grey or blue.
  return qRed(pixel) - qBlue(pixel) > 60 && qGreen(pixel) > 60;
}

}  // namespace

class DeepTreeTest : public QObject {
  Q_OBJECT
  QTemporaryDir Work;
  TWindowFixture Fixture;
  TTestWindow Window;

  // A window with the scanned chain, all of it expanded by '*' on the root.
  void ScanChain(int depth, QSize size, bool longName = false) {
    const QString base = Work.filePath(QString::number(depth) + (longName ? QStringLiteral("-long") : QString()));
    MakeChain(base, depth, longName);
    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [base](QWidget*, const QString&) { return base; };
    Window = Fixture.Make(context);
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    Window->resize(size);  // larger than the test's screen, which the first show fits
    ClickScan(*Window, FolderItemIndex(Window.Scan().cbDrive));
    QVERIFY(WaitForScan(*Window));
    QTreeView* vst = Window.vst();
    const QModelIndex root = Window.TreeModel()->RootIndex();
    QTest::mouseClick(vst->viewport(), Qt::LeftButton, {}, vst->visualRect(root).center());
    QCOMPARE(vst->currentIndex(), root);
    QTest::keyClick(vst, Qt::Key_Asterisk);
    QVERIFY(vst->isExpanded(ChainFolder(root, depth - 1)));
  }

private slots:
  void cleanup() { Window.reset(); }

  void KeysWalkUpFromTheEndOfADeepChain() {
    ScanChain(256, QSize(1280, 800));
    QTreeView* vst = Window.vst();
    const QModelIndex root = Window.TreeModel()->RootIndex();
    QTest::keyClick(vst, Qt::Key_End);
    QCOMPARE(vst->currentIndex().data().toString(), QStringLiteral("end.bin"));
    for (int i = 0; i < 4; ++i) QTest::keyClick(vst, Qt::Key_Up);
    const QModelIndex expected = ChainFolder(root, 253);
    QCOMPARE(vst->currentIndex(), expected);
    QCOMPARE(vst->selectionModel()->selectedRows(), QModelIndexList{expected});
    QVERIFY(vst->verticalScrollBar()->value() > 0);
    QVERIFY(vst->viewport()->rect().intersects(vst->visualRect(expected)));
  }

  void DeepRowsStayInTheirColumns() {
    ScanChain(40, QSize(1280, 800));
    QTreeView* vst = Window.vst();
    const QModelIndex deepest = ChainFolder(Window.TreeModel()->RootIndex(), 40);
    vst->scrollTo(deepest);
    QTest::qWait(20);
    const QImage shot = vst->viewport()->grab().toImage();
    const QHeaderView* header = vst->header();
    const QRect row = vst->visualRect(deepest);
    const int rowsTop = vst->visualRect(ChainFolder(Window.TreeModel()->RootIndex(), 10)).top();
    for (int column : {int(colPercent), int(colSize)}) {
      const int left = header->sectionViewportPosition(column);
      int icon = 0;
      for (int y = std::max(0, rowsTop); y < std::min(shot.height(), row.bottom()); ++y)
        for (int x = left; x < left + header->sectionSize(column); ++x) icon += IsIconColour(shot.pixel(x, y));
      QVERIFY2(icon == 0, qPrintable(QStringLiteral("%1 icon pixels in column %2").arg(icon).arg(column)));
    }
    // Some of the deepest name is in view: dark text right of its picture.
    const QRect cell = vst->visualRect(deepest);
    const QRect content = TreeRowPlace(cell, 41, TreeContentKeep(vst->fontMetrics())).Content;
    QVERIFY(content.width() >= TreeContentKeep(vst->fontMetrics()) - 1);
    int text = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = content.left() + CellTextMargin + PictureIndent; x < cell.right(); ++x)
        text += qGray(shot.pixel(x, y)) < 100;
    QVERIFY2(text > 10, qPrintable(QString::number(text)));
  }

  void CutNamesShowTheirPath() {
    ScanChain(40, QSize(1280, 800), true);
    QTreeView* vst = Window.vst();
    const QModelIndex root = Window.TreeModel()->RootIndex();
    vst->header()->resizeSection(colFolder, 200);
    auto tip = [&](const QModelIndex& index) {
      vst->scrollTo(index);
      QToolTip::hideText();
      if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000)) return QStringLiteral("(stayed)");
      const QPoint at = vst->visualRect(index).topRight() + QPoint(-5, 5);
      QHelpEvent help(QEvent::ToolTip, at, vst->viewport()->mapToGlobal(at));
      QApplication::sendEvent(vst->viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QString path = Work.filePath(QStringLiteral("40-long/chain"));
    for (int i = 1; i <= 40; ++i) path += QStringLiteral("/d%1").arg(i);
    QCOMPARE(tip(Child(ChainFolder(root, 40), LongName)), path + QLatin1Char('/') + LongName);
    QCOMPARE(tip(ChainFolder(root, 40)), QString());  // "d40" fits
    QCOMPARE(tip(Child(root, QStringLiteral("sibling"))), QString());
  }

  void ArrowsExpandAndCollapse() {
    ScanChain(3, QSize(1280, 800));
    QTreeView* vst = Window.vst();
    const QModelIndex chain = ChainFolder(Window.TreeModel()->RootIndex(), 0);
    const QRect cell = vst->visualRect(chain);
    const QRect arrow = TreeRowPlace(cell, 1, TreeContentKeep(vst->fontMetrics())).Arrow;
    QTest::mouseClick(vst->viewport(), Qt::LeftButton, {}, arrow.center());
    QVERIFY(!vst->isExpanded(chain));
    QVERIFY(vst->currentIndex() != chain);  // the arrow does not select
    QTest::mouseClick(vst->viewport(), Qt::LeftButton, {}, arrow.center());
    QVERIFY(vst->isExpanded(chain));
    QTest::mouseClick(vst->viewport(), Qt::LeftButton, {}, QPoint(arrow.right() + 30, arrow.center().y()));
    QVERIFY(vst->isExpanded(chain));
    QCOMPARE(vst->currentIndex(), chain);
  }
};

TARVELO_TEST_MAIN(DeepTreeTest)
#include "DeepTreeTest.moc"
