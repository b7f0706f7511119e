// The file view as the user meets it: the list built from the search panel, its timer, the
// header's orders, the painted rows and typing into the list.
#include "DisabledIconStyle.h"
#include "FilesDelegate.h"
#include "IconTheme.h"
#include "FilesModel.h"
#include "MaxFilesBox.h"
#include "ScanFixture.h"
#include "TableBuilder.h"

#include <QHeaderView>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

std::u16string U16(const QString& text) { return text.toStdU16String(); }

// C:\Music with names that differ only in case and tie in size with C:\a.jpg, C:\docs, and
// C:\many with 150 small files: 157 files in all.
std::unique_ptr<TNTFS_FILES> SampleTable() {
  TTable t;
  TFileEntry* root = t.Root();
  TFileEntry* music = t.Folder(root, u"Music");
  t.File(music, u"song.mp3", 500, 3.0);
  t.File(music, u"Song.MP3", 500, 2.0);
  t.File(music, u"tune.ogg", 300, 2.0);
  TFileEntry* docs = t.Folder(root, u"docs");
  t.File(docs, u"MP3 list.txt", 200, 4.0);
  t.File(docs, u"readme", 160, 2.0);
  t.File(root, u"a.jpg", 500, 1.0);
  t.File(root, u"b.JPG", 155, 1.0);
  TFileEntry* many = t.Folder(root, u"many");
  // The sizes run from 1 byte for f000 to 150 for f149, below the 155 bytes of b.JPG. The seven
  // named files therefore lead a list ordered by size, and f149 heads the rest.
  for (int i = 0; i < 150; ++i) t.File(many, U16(QString::asprintf("f%03d", i)), i + 1, 1.0);
  return t.Release();
}

// C:\n0 to C:\n<count - 1>, file i of i bytes: enough entries for the builds' stop checks.
std::unique_ptr<TNTFS_FILES> NumberedFiles(int count) {
  TTable t;
  TFileEntry* root = t.Root();
  for (int i = 0; i < count; ++i) t.File(root, U16("n" + QString::number(i)), i);
  return t.Release();
}

// Holds a build at its first stop check until it is asked to stop, as a scan starting asks; the
// later checks pass (the hook stays in place: it must not change while the build's thread runs it).
std::function<void()> HoldUntilStopped(const TWindowProbe& window, std::atomic<bool>& held) {
  return [window, &held] {
    if (held.exchange(true)) return;
    for (int ms = 0; ms < 60000 && !window.FileView().CancelAsked(); ++ms)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
}

QStringList ListedPaths(const TWindowProbe& window, int first = -1) {
  QStringList paths;
  const TFilesModel* model = window.FilesModel();
  const int count = first < 0 ? model->rowCount() : std::min(first, model->rowCount());
  for (int row = 0; row < count; ++row) paths << model->CellText(model->Rows()[row], 0);
  return paths;
}

// One cell as the list paints it, into a white picture of the cell's width and more.
QImage PaintCell(const TWindowProbe& window, int row, int column, const QRect& cell, int pixelSize) {
  QImage image(cell.right() + 61, cell.bottom() + 1, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font = window.vstFiles()->font();
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  QStyleOptionViewItem option;
  option.rect = cell;
  option.widget = window.vstFiles();
  option.palette = window.vstFiles()->palette();
  option.font = font;
  option.state = QStyle::State_Enabled | QStyle::State_Active;
  window.vstFiles()->itemDelegate()->paint(&painter, option, window.FilesModel()->index(row, column));
  return image;
}

// The sum of the three channel differences: 0 for equal colours, 765 between black and white.
int Distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The pixel of the area closest to a colour: how close it comes.
int Nearest(const QImage& image, const QRect& area, QColor colour) {
  // Above 765, the largest possible distance, so the first pixel looked at replaces it.
  int best = 1000;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) best = std::min(best, Distance(image.pixelColor(x, y), colour));
  return best;
}

// The longest run of pixels near a colour along one line: a struck-out text has one across it.
int LongestRun(const QImage& image, const QRect& area, QColor colour) {
  int longest = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(), run = 0; x <= area.right(); ++x) {
      // The limit of 120 lets softened edge pixels count as part of the line. run starts again at
      // 0 for each row of pixels, so stretches on different rows don't add up.
      run = Distance(image.pixelColor(x, y), colour) < 120 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  return longest;
}

const QString Song = "C:\\Music\\song.mp3", SongCase = "C:\\Music\\Song.MP3", Tune = "C:\\Music\\tune.ogg",
              Jpg = "C:\\a.jpg", JpgCase = "C:\\b.JPG", List = "C:\\docs\\MP3 list.txt", Readme = "C:\\docs\\readme";

}  // namespace

class FileViewTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;

  TTestWindow LoadedWindow(std::unique_ptr<TNTFS_FILES> engine = SampleTable()) {
    auto window = Fixture.Make();
    LoadResults(*window, std::move(engine));
    return window;
  }

  static bool Built(const TWindowProbe& window) { return window.FileView().Built() && !window.FileView().Busy(); }

private slots:
  void initTestCase() {
    // QApplication takes ownership of the style. It is set before the slots make their windows.
    QApplication::setStyle(new TDisabledIconStyle);
    EnsureIconTheme();
  }

  void SearchCapAndMatchMode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchName");
    QTest::addColumn<QString>("cap");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("first");
    const QStringList largest{Song, SongCase, Jpg, Tune, List, Readme, JpgCase};
    QTest::newRow("no text") << "" << false << "1,000" << 157 << largest;
    QTest::newRow("capped") << "" << false << "100" << 100 << largest;
    QTest::newRow("ALL") << "" << true << "ALL" << 157 << largest;
    QTest::newRow("plain, path") << "mp3" << false << "1,000" << 3 << QStringList{Song, SongCase, List};
    QTest::newRow("folder name") << "music" << false << "1,000" << 3 << QStringList{Song, SongCase, Tune};
    QTest::newRow("no results") << "music" << true << "1,000" << 0 << QStringList{};
    QTest::newRow("wildcard") << "*.mp3" << false << "1,000" << 2 << QStringList{Song, SongCase};
    QTest::newRow("wildcard, name") << "*.JPG" << true << "100" << 2 << QStringList{Jpg, JpgCase};
    QTest::newRow("one more") << "f14?" << true << "1,000" << 10 << QStringList{"C:\\many\\f149", "C:\\many\\f148"};
    QTest::newRow("plain, name") << "SO" << true << "1,000" << 2 << QStringList{Song, SongCase};
  }
  void SearchCapAndMatchMode() {
    QFETCH(QString, text);
    QFETCH(bool, matchName);
    QFETCH(QString, cap);
    QFETCH(int, count);
    QFETCH(QStringList, first);
    auto window = LoadedWindow();
    const TSearchPanel& s = window.Search();
    s.edFileSearch->setText(text);
    (matchName ? s.rbMatchFilename : s.rbMatchPath)->setChecked(true);
    s.cbMaxFiles->setCurrentIndex(s.cbMaxFiles->findText(cap));
    QVERIFY(s.lblTotFiles->isHidden());
    window.Pages()->setCurrentWidget(window.tsFiles());
    QCOMPARE(s.lblTotFiles->text(), QStringLiteral("Loading file list..."));
    QVERIFY(s.lblTotFiles->isVisible() || !window->isVisible());
    QVERIFY(!window.Actions()->actScan->isEnabled());
    QTRY_VERIFY(Built(*window));
    QCOMPARE(window.FilesModel()->rowCount(), count);
    QCOMPARE(ListedPaths(*window, int(first.size())), first);
    QCOMPARE(s.lblTotFiles->text(), QStringLiteral("(%1 files)").arg(count));
    QVERIFY(window.Actions()->actScan->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
  }

  void PageSwitchBuildsOnceAndNothingWithoutResults() {
    auto empty = Fixture.Make();
    empty.Pages()->setCurrentWidget(empty.tsFiles());
    QVERIFY(!empty.FileView().Busy() && !empty.FileView().Built());
    QVERIFY(empty.Search().lblTotFiles->isHidden());

    auto window = LoadedWindow();
    QSignalSpy resets(window.FilesModel(), &QAbstractItemModel::modelReset);
    window.Pages()->setCurrentWidget(window.tsFiles());
    window.Pages()->setCurrentWidget(window.tsTree());  // while the build runs: ignored
    window.Pages()->setCurrentWidget(window.tsFiles());
    QTRY_VERIFY(Built(*window));
    window.Pages()->setCurrentWidget(window.tsTree());
    window.Pages()->setCurrentWidget(window.tsFiles());  // built already
    QTest::qWait(50);
    QCOMPARE(resets.count(), 2);  // one build: emptied, then filled
  }

  // The filter's timer, on a clock of the test's: each change moves the build to half a second
  // after it, so that a burst of changes builds once, for the last; the timer set by the first
  // change looks again then and waits for what is left.
  void TimerRestartsOnEveryChangeAndBuildsOnce() {
    using namespace std::chrono_literals;
    auto window = LoadedWindow();
    TFilterSchedule::TClock::time_point now{};
    window.SetFilterClock([&now] { return now; });
    const TSearchPanel& s = window.Search();
    QTimer* timer = window.timFilter();
    s.edFileSearch->setText("x");  // before the first build: no timer
    s.rbMatchFilename->click();
    QVERIFY(!timer->isActive());
    s.edFileSearch->clear();
    window.Pages()->setCurrentWidget(window.tsFiles());
    QTRY_VERIFY(Built(*window));

    QSignalSpy resets(window.FilesModel(), &QAbstractItemModel::modelReset);
    for (const char* typed : {"s", "so", "son"}) {  // 100 ms apart
      s.edFileSearch->setText(typed);
      now += 100ms;
    }
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 500);
    now += 200ms;  // the timer's tick, 500 ms after the first change: 200 ms early for the last
    window.FileView().timFilterTimer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 200);
    QCOMPARE(resets.count(), 0);
    now += 200ms;
    window.FileView().timFilterTimer();
    QVERIFY(!timer->isActive());
    QTRY_VERIFY(Built(*window));
    QCOMPARE(resets.count(), 2);  // one build: emptied, then filled
    QVERIFY(!timer->isActive());
    QCOMPARE(ListedPaths(*window), (QStringList{Song, SongCase}));

    // The other settings go the same way.
    s.btnClear->click();
    now += 500ms;
    window.FileView().timFilterTimer();
    QTRY_COMPARE(window.FilesModel()->rowCount(), 157);
    s.cbMaxFiles->setCurrentIndex(s.cbMaxFiles->findText("100"));
    now += 500ms;
    window.FileView().timFilterTimer();
    QTRY_COMPARE(window.FilesModel()->rowCount(), 100);

    s.panSearch->setEnabled(false);  // as during a scan
    s.edFileSearch->setText("tune");
    QVERIFY(!timer->isActive());
  }

  void EditDuringABuildCancelsItAndTheNextTickRebuilds() {
    auto window = LoadedWindow(NumberedFiles(30000));
    window.Search().cbMaxFiles->setCurrentIndex(0);  // ALL
    window.Pages()->setCurrentWidget(window.tsFiles());
    QTRY_VERIFY(Built(*window));
    window.vstFiles()->header()->setSortIndicator(0, Qt::AscendingOrder);  // by path
    // The next build's first stop check waits (until released, or until the build is stopped).
    std::atomic<int> held{0};
    std::atomic<bool> release{false};
    window.SetFileListStopCheckHook([&] {
      if (held++ == 0)
        for (int ms = 0; ms < 60000 && !release && !window.FileView().CancelAsked(); ++ms)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    window.Search().edFileSearch->setText("n");
    QTRY_COMPARE_WITH_TIMEOUT(held.load(), 1, 2000);
    window.Search().edFileSearch->setText("n1");
    QTRY_VERIFY_WITH_TIMEOUT(window.FileView().CancelAsked(), 2000);  // the tick found the build running
    QVERIFY(window.timFilter()->isActive());
    release = true;
    QTRY_VERIFY(!window.FileView().Busy());
    QCOMPARE(window.Search().lblTotFiles->text(), QString());
    QCOMPARE(window.FilesModel()->rowCount(), 9999);  // what the walk had found, in table order
    QCOMPARE(ListedPaths(*window, 2), (QStringList{"C:\\n29999", "C:\\n29998"}));
    QTRY_COMPARE_WITH_TIMEOUT(window.Search().lblTotFiles->text(), QStringLiteral("(11,111 files)"), 3000);
    QCOMPARE(ListedPaths(*window, 3), (QStringList{"C:\\n1", "C:\\n10", "C:\\n100"}));
  }

  void StopAndErrorsEndTheBuild() {
    auto window = LoadedWindow(NumberedFiles(12000));
    QSignalSpy resets(window.FilesModel(), &QAbstractItemModel::modelReset);
    std::atomic<bool> held{false};
    window.SetFileListStopCheckHook(HoldUntilStopped(*window, held));
    window.Pages()->setCurrentWidget(window.tsFiles());
    QTRY_VERIFY(held.load());
    window.FileView().StopFileListBuild();
    QVERIFY(!window.FileView().Busy());
    QVERIFY(window.Actions()->actScan->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QTest::qWait(50);
    QCOMPARE(resets.count(), 1);  // emptied at the start; nothing arrived after the stop
    QCOMPARE(window.Search().lblTotFiles->text(), QString());

    window.SetFileListStopCheckHook([] { throw std::runtime_error("The disk went away"); });
    Fixture.Errors.clear();
    window.FileView().BuildFileList();
    QTRY_VERIFY(!window.FileView().Busy());
    QVERIFY(window.Actions()->actScan->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(window.Search().lblTotFiles->text(), QString());
    QTRY_COMPARE(Fixture.Errors, QStringList{"The disk went away"});
    window.SetFileListStopCheckHook({});
    window.Search().edFileSearch->setText("n11999");  // the filter still works afterwards
    QTRY_COMPARE(window.Search().lblTotFiles->text(), QStringLiteral("(1 file)"));
  }

  void AScanStopsABuildAndBuildsAgainAtItsEnd() {
    QTemporaryDir folder;
    MakeFile(folder.path(), QStringLiteral("big.bin"), 5000);
    MakeFile(folder.path(), QStringLiteral("sub/small.txt"), 10);
    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [&](QWidget*, const QString&) { return folder.path(); };
    auto window = Fixture.Make(std::move(context));
    LoadResults(*window, NumberedFiles(12000));
    std::atomic<bool> held{false};
    window.SetFileListStopCheckHook(HoldUntilStopped(*window, held));
    window.Pages()->setCurrentWidget(window.tsFiles());
    QTRY_VERIFY(held.load());
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<Select Directory...>")));  // the old table goes
    QVERIFY(!window.FileView().Busy());
    QVERIFY(WaitForScan(*window));
    QTRY_VERIFY(Built(*window));
    QCOMPARE(ListedPaths(*window), (QStringList{folder.filePath("big.bin"), folder.filePath("sub/small.txt")}));
    QCOMPARE(window.Search().lblTotFiles->text(), QStringLiteral("(2 files)"));
  }

  void HeaderClicksSortEachColumn() {
    TTable t;
    TFileEntry* root = t.Root();
    TFileEntry* x = t.Folder(root, u"x");
    TFileEntry* y = t.Folder(root, u"y");
    t.File(x, u"same.txt", 10, 5.0)->Attributes = 0x20;
    t.File(x, u"b.txt", 10, 5.0)->Attributes = 0x21;
    t.File(y, u"same.txt", 20, 5.0)->Attributes = 0x20;
    t.File(y, u"A.txt", 30, 1.0)->Attributes = 0x2;
    t.File(root, u"Z.txt", 10, 7.0)->Attributes = 0x20;
    auto window = LoadedWindow(t.Release());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window.Pages()->setCurrentWidget(window.tsFiles());
    QTRY_VERIFY(Built(*window));
    const QString xb = "C:\\x\\b.txt", xs = "C:\\x\\same.txt", ya = "C:\\y\\A.txt", ys = "C:\\y\\same.txt",
                  z = "C:\\Z.txt";
    QCOMPARE(ListedPaths(*window), (QStringList{ya, ys, z, xs, xb}));  // by size, equal sizes by path, reversed

    QHeaderView* header = window.vstFiles()->header();
    auto click = [&](int column) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    };
    window.vstFiles()->selectionModel()->select(window.FilesModel()->index(3, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    struct TCase {
      int Column;
      Qt::SortOrder First;
      QStringList Order;  // in the first direction
    };
    const TCase cases[] = {
        {0, Qt::AscendingOrder, {xb, xs, ya, ys, z}},  {2, Qt::DescendingOrder, {ya, ys, z, xs, xb}},
        {3, Qt::DescendingOrder, {z, ys, xs, xb, ya}},  // equal times by name, then path
        {4, Qt::AscendingOrder, {ya, xs, ys, z, xb}},  {1, Qt::DescendingOrder, {ya, ys, z, xs, xb}},
    };
    for (const TCase& c : cases) {
      click(c.Column);
      QCOMPARE(header->sortIndicatorSection(), c.Column);
      QCOMPARE(header->sortIndicatorOrder(), c.First);
      QCOMPARE(ListedPaths(*window), c.Order);
      click(c.Column);
      QStringList reversed(c.Order.rbegin(), c.Order.rend());
      QCOMPARE(ListedPaths(*window), reversed);
      click(c.Column);
    }
    QVERIFY(!QApplication::overrideCursor());
    // The selected file stays selected whatever the order.
    const QModelIndexList selected = window.vstFiles()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(window.FilesModel()->CellText(window.FilesModel()->Entry(selected[0]), 0), xs);

    click(3);  // newest first, kept when the search rebuilds the list
    window.Search().edFileSearch->setText("same");
    QTRY_COMPARE(window.Search().lblTotFiles->text(), QStringLiteral("(2 files)"));
    QCOMPARE(ListedPaths(*window), (QStringList{ys, xs}));
  }

  void TypingIntoTheListFeedsTheSearch() {
    auto window = LoadedWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window.Pages()->setCurrentWidget(window.tsFiles());
    QTRY_VERIFY(Built(*window));
    QTreeView* list = window.vstFiles();
    QLineEdit* edit = window.Search().edFileSearch;
    list->setFocus();
    list->setCurrentIndex(window.FilesModel()->index(0, 0));
    QTRY_VERIFY(list->hasFocus());
    // Navigation, function and editing keys and Ctrl with a letter keep their list meaning.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_PageDown);
    QVERIFY(list->currentIndex().row() > 1);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_F2);
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    QVERIFY(list->hasFocus());
    // A letter types its capital, and the search box takes over; the list's own type-ahead
    // does not move to the next path starting with "C".
    list->setCurrentIndex(window.FilesModel()->index(5, 0));
    QTest::keyClick(list, Qt::Key_C);
    QCOMPARE(edit->text(), QStringLiteral("C"));
    QCOMPARE(list->currentIndex().row(), 5);
    edit->clear();
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_A);
    QCOMPARE(edit->text(), QStringLiteral("A"));
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->cursorPosition(), 1);
    QVERIFY(!edit->hasSelectedText());
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClicks(list, "b1 ");
    QCOMPARE(edit->text(), QStringLiteral("AB1 "));
    QTRY_COMPARE(window.Search().lblTotFiles->text(), QStringLiteral("(0 files)"));
  }

  void RowsPaintedByState() {
    TTable t;
    TFileEntry* root = t.Root();
    struct TRow {
      const char16_t* Name;
      uint32_t Attributes;
      bool Deleted;
    };
    const TRow rows[] = {{u"plain.txt", 0x20, false},
                         {u"hidden.txt", 0x2, false},
                         {u"both.txt", 0x802, false},
                         {u"packed.txt", 0x800, false},
                         {u"gone.txt", 0x20, true}};
    std::vector<TFileEntry*> gone;
    for (const TRow& r : rows) {
      TFileEntry* e = t.File(root, r.Name, 250);
      e->Attributes = r.Attributes;
      if (r.Deleted) gone.push_back(e);
    }
    auto window = LoadedWindow(t.Release());
    for (TFileEntry* e : gone) e->Deleted = 1;  // after the scan (the tree's build clears the marks)
    // Every file is larger than the reference total, which the root holds and which the scan found.
    window.Scanner().Root()->Totals().TotalSize = 100;
    window.TreeModel()->SetRootFound(100);
    window.vstFiles()->header()->setSortIndicator(0, Qt::AscendingOrder);
    window.Pages()->setCurrentWidget(window.tsFiles());
    QTRY_VERIFY(Built(*window));
    QCOMPARE(ListedPaths(*window),
             (QStringList{"C:\\both.txt", "C:\\gone.txt", "C:\\hidden.txt", "C:\\packed.txt", "C:\\plain.txt"}));
    const QPalette& palette = window.vstFiles()->palette();
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const QColor red(255, 0, 0);
    QVERIFY(Distance(text, grey) > 100 && Distance(highlight, text) > 100);

    struct TExpect {
      int Row;
      QColor Name;
      QColor Others;
    };
    const TExpect expected[] = {{0, grey, text}, {1, red, red}, {2, grey, text}, {3, highlight, text}, {4, text, text}};
    const QRect cell(0, 0, 300, 40);
    const QRect inside(30, 2, 260, 36);  // right of the icon, left of the grid line
    for (const TExpect& e : expected) {
      const QImage name = PaintCell(*window, e.Row, 0, cell, 24);
      QVERIFY2(Nearest(name, inside, e.Name) < 40, qPrintable(ListedPaths(*window)[e.Row]));
      if (e.Name != text) QVERIFY(Nearest(name, inside, text) > 60);  // not the normal colour
      const QImage size = PaintCell(*window, e.Row, 2, cell, 24);
      QVERIFY(Nearest(size, inside, e.Others) < 40);
      const bool struck = LongestRun(size, inside, e.Others) > 60;
      QCOMPARE(struck, e.Others == red);
    }
    QCOMPARE(window.FilesModel()->CellText(window.FilesModel()->Rows()[0], 4), QStringLiteral("HC"));
    QCOMPARE(window.FilesModel()->CellText(window.FilesModel()->Rows()[0], 1), QStringLiteral("250.0 %"));

    // The bar of 250 % fills its cell and stops at its edge.
    const QColor bar(157, 164, 255);
    const QRect barCell(40, 0, 100, 30);
    const QImage over = PaintCell(*window, 4, 1, barCell, 14);
    for (int x = barCell.left() + 1; x < barCell.right(); ++x) QCOMPARE(over.pixelColor(x, 3), bar);
    QVERIFY(Nearest(over, QRect(barCell.right() + 1, 0, 60, 30), bar) > 30);
    QVERIFY(Nearest(over, QRect(0, 0, barCell.left(), 30), bar) > 30);

    // With a reference total of 0: 0.0 % and no bar, the outline still drawn.
    window.Scanner().Root()->Totals().TotalSize = 0;
    window.TreeModel()->SetRootFound(0);
    const QImage none = PaintCell(*window, 4, 1, barCell, 14);
    QVERIFY(Nearest(none, barCell, bar) > 30);
    QCOMPARE(none.pixelColor(barCell.left() + 50, barCell.top()), QColor(224, 224, 224));
    QCOMPARE(window.FilesModel()->CellText(window.FilesModel()->Rows()[4], 1), QStringLiteral("0.0 %"));

    // A hidden file's icon is a grey copy of the others': the same extension, the same place.
    const QRect icon(0, 0, 24, 40);
    const QImage plainIcon = PaintCell(*window, 4, 0, cell, 24), hiddenIcon = PaintCell(*window, 2, 0, cell, 24);
    auto colourfulness = [&](const QImage& image) {
      int most = 0;
      for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x) {
          const QColor c = image.pixelColor(x, y);
          most = std::max(most, std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}));
        }
      return most;
    };
    QVERIFY(plainIcon.copy(icon) != hiddenIcon.copy(icon));
    QVERIFY(colourfulness(hiddenIcon) <= 2);
  }
};

// Makes the QApplication that the widgets, styles and palettes used above depend on.
QTEST_MAIN(FileViewTest)
#include "FileViewTest.moc"
