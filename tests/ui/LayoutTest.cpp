// The window on the screen it gets: run once per screen (800x600, 1280x800, and 2560x1440 at a
// scale of 2; TARVELO_TEST_SCREEN names it). At its first show the window fits the screen; made
// as large as the screen, no control lies outside it, no label of the top panels is cut (names
// and paths that do not fit are shortened with an ellipsis), and the name columns take the
// width the others leave. In a light and in a dark palette every name and figure of the tree
// stands out from the background it is painted on, selected or not, and so do the labels of the
// top panels.
#include "ColumnTable.h"
#include "DarkPalette.h"
#include "ElidedLabel.h"
#include "RowPainting.h"
#include "ScanFixture.h"
#include "TestHome.h"
#include "TextContrast.h"
#include "TreeTable.h"
#include "TreeView.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>

using namespace tarvelo;

namespace {

// Whether widget lies in a scrolled area (the pages scroll what does not fit).
bool Scrolled(const QWidget* widget, const QWidget* window) {
  for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(w)) return true;
  return false;
}

// What is wrong with how a label shows its text; empty when nothing.
QString LabelFault(const QLabel* label) {
  if (label->text().isEmpty()) return {};
  if (const auto* elided = dynamic_cast<const TElidedLabel*>(label)) {
    if (elided->IsElided() && elided->width() < elided->minimumSizeHint().width()) return QStringLiteral("squeezed");
    return {};
  }
  const QRect area = label->contentsRect();
  if (label->wordWrap())
    return label->heightForWidth(area.width()) > area.height() ? QStringLiteral("too low") : QString();
  return label->fontMetrics().horizontalAdvance(label->text()) > area.width() ? QStringLiteral("cut") : QString();
}

// A tree of the kinds of rows: plain, hidden, compressed and deleted files and a hidden folder
// (three files to a folder: no file group).
struct TRowKinds {
  TTreeTable Table{u"/data"};
  TFileEntry* Deleted;
  TRowKinds() {
    TFileEntry* root = Table.Root();
    Table.File(root, u"plain.txt", 5000);
    Table.File(root, u"hidden.txt", 4000, 1, 0x2);
    Table.File(root, u"compressed.txt", 3000, 1, 0x800);
    TFileEntry* folder = Table.Folder(root, u"hidden folder", 0x2);
    Deleted = Table.File(folder, u"deleted.txt", 2000);
    Table.File(folder, u"hidden and compressed.txt", 1000, 1, 0x802);
  }
};

// The largest contrast that a pixel of rect has with the colour at background.
double TextContrastIn(const QImage& image, const QRect& rect, QPoint background) {
  const QColor ground = image.pixelColor(background);
  double best = 1;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      best = std::max(best, ContrastRatio(image.pixelColor(x, y), ground));
  return best;
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT
  QTemporaryDir Work;
  TWindowFixture Fixture;

private slots:
  void WindowFitsItsScreen() {
    const QString folder = Work.filePath(QStringLiteral("a folder with a name of some length/and a child"));
    MakeFile(folder, QStringLiteral("f"), 1000);
    TStartupContext context = Fixture.Context();
    context.Scan.DiskSpace = [](const QString&) { return TDiskSpace{1'000'204'886'016, 431'001'272'320}; };
    context.Scan.PickFolder = [folder](QWidget*, const QString&) { return folder; };
    auto window = Fixture.Make(context);  // not an administrator: the warning panel shows
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(screen.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2").arg(window->width()).arg(window->height())));
    QVERIFY(std::max(window->minimumWidth(), window->minimumSizeHint().width()) <= 800);
    window->setGeometry(screen);
    QTRY_COMPARE(window->size(), screen.size());

    for (bool folderScan : {false, true}) {  // a drive's summary, then a scanned folder's
      if (folderScan) {
        ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
        QVERIFY(WaitForScan(*window));
      } else {
        const QSignalBlocker quiet(window.Scan().cbDrive);
        window.Scan().cbDrive->setCurrentIndex(2);  // [/media/stick]
        window.Scanner().UpdateSelectionSummary();
      }
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      const QString what = window.Scan().cbDrive->currentText();
      for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window.get()) || Scrolled(w, window.get()) || w->isWindow()) continue;
        const QRect place(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        QVERIFY2(window->rect().contains(place),
                 qPrintable(what + QStringLiteral(": ") + w->objectName() + QStringLiteral(" outside the window")));
      }
      for (QWidget* panel : {window.panTop(), window.Warning().panWarning})
        for (const QLabel* label : panel->findChildren<QLabel*>()) {
          if (!label->isVisibleTo(window.get())) continue;
          const QString fault = LabelFault(label);
          QVERIFY2(fault.isEmpty(), qPrintable(what + QStringLiteral(": ") + label->objectName() + QLatin1Char(' ') +
                                               fault + QStringLiteral(": ") + label->text()));
        }
    }
    // From 1280 pixels on, the summary shows the whole path beside the selection.
    const QLabel* path = window.Scan().lblDriveSerial;
    QCOMPARE(path->text(), folder);
    if (window->width() >= 1280)
      QVERIFY(path->fontMetrics().horizontalAdvance(path->text()) <= path->contentsRect().width());

    // The name columns take what the others leave; where that is less than their own width,
    // the columns scroll.
    for (QTreeView* view : {window.vst(), window.vstFiles()}) {
      window.Pages()->setCurrentWidget(view == window.vst() ? window.tsTree() : window.tsFiles());
      QCoreApplication::processEvents();
      const QHeaderView* header = view->header();
      int others = 0;
      for (int i = 1; i < header->count(); ++i) others += header->sectionSize(i);
      const int spare = view->viewport()->width() - others;
      const int own = view == window.vst() ? TreeColumns[0].Width : FileColumns[0].Width;
      QCOMPARE(header->sectionSize(0), std::max(own, spare));
      QCOMPARE(view->horizontalScrollBar()->isVisible(), spare < own);
    }
  }

  void TextStandsOutFromItsBackground_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void TextStandsOutFromItsBackground() {
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (dark) QApplication::setPalette(DarkPalette());
    auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    TRowKinds rows;
    auto window = Fixture.Make();
    window->resize(1000, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window.TreeModel()->Install(rows.Table.Folders(), rows.Table.Engine.get());
    rows.Deleted->Deleted = 1;
    QTreeView* vst = window.vst();
    const QModelIndex root = window.TreeModel()->RootIndex();
    vst->expandAll();
    // The top panels' labels on their backgrounds (a gradient that runs downwards: the pixel
    // just left of a label has the colour behind it).
    for (QWidget* panel : {window.panTop(), window.Warning().panWarning}) {
      const QImage shot = panel->grab().toImage();
      const double ratio = shot.devicePixelRatio();
      for (const QLabel* label : panel->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(panel) || label->text().isEmpty()) continue;
        const QRect place(label->mapTo(panel, QPoint(0, 0)), label->size());
        const QRect area((QPointF(place.topLeft()) * ratio).toPoint(), (QSizeF(place.size()) * ratio).toSize());
        const QPoint beside = (QPointF(place.left() - 1, place.center().y()) * ratio).toPoint();
        const double contrast = TextContrastIn(shot, area, beside);
        QVERIFY2(contrast >= MinTextContrast - 0.3,
                 qPrintable(QStringLiteral("%1: %2").arg(label->objectName()).arg(contrast)));
      }
    }
    for (bool selected : {false, true}) {
      if (selected) vst->selectAll();
      else vst->clearSelection();
      vst->setFocus();
      QCoreApplication::processEvents();
      const QImage shot = vst->viewport()->grab().toImage();
      const double ratio = vst->viewport()->devicePixelRatio();
      auto device = [ratio](const QRect& r) {
        return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
      };
      for (QModelIndex row = root; row.isValid(); row = vst->indexBelow(row)) {
        for (int column : {int(colFolder), int(colSize)}) {
          const QModelIndex cell = row.siblingAtColumn(column);
          QRect text = vst->visualRect(cell).adjusted(CellTextMargin, 1, -CellTextMargin - 1, -1);
          if (column == colFolder)
            text.setLeft(
                TreeRowPlace(vst->visualRect(cell), TTreeView::LevelOf(row), TreeContentKeep(vst->fontMetrics()))
                    .Content.left() +
                CellTextMargin + PictureIndent);
          // Beside the text: right of a name, left of a figure.
          const QPoint beside = column == colFolder ? text.topRight() + QPoint(-1, 1) : text.topLeft() + QPoint(1, 1);
          const double contrast = TextContrastIn(shot, device(text), device(QRect(beside, QSize(1, 1))).topLeft());
          QVERIFY2(contrast >= MinTextContrast - 0.3,
                   qPrintable(QStringLiteral("%1%2 column %3: %4")
                                  .arg(cell.data().toString(), selected ? QStringLiteral(" (selected)") : QString())
                                  .arg(column)
                                  .arg(contrast)));
        }
      }
    }
  }
};

int main(int argc, char** argv) {
  // The screen of this run: the offscreen platform's own is 800x800.
  QTemporaryDir screens;
  const QByteArray size = qgetenv("TARVELO_TEST_SCREEN");
  if (!size.isEmpty()) {
    const QList<QByteArray> wh = size.split('x');
    QFile json(screens.filePath(QStringLiteral("screens.json")));
    json.open(QIODevice::WriteOnly);
    json.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                              "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(QString::fromLatin1(wh.value(0)), QString::fromLatin1(wh.value(1)))
                   .toUtf8());
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + json.fileName().toLocal8Bit());
  }
  TTestHome home;
  QApplication app(argc, argv);
  LayoutTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "LayoutTest.moc"
