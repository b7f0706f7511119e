// The treemap panel in the real window: shown by its option, a tile's click selects its item in
// the tree, a row's selection frames its tile, the zoom keys, a live deletion greys the tile, the
// panel's state kept in the settings.
#include "DarkPalette.h"
#include "EntryNameText.h"
#include "ScanFixture.h"
#include "TestHome.h"
#include "TextContrast.h"
#include "TreeRows.h"
#include "TreemapPixels.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvelo;

namespace {

class TreemapTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;

  static QString NameOf(const TFileEntry* e) { return e ? ToQString(e->NameView()) : QStringLiteral("<none>"); }
  static bool WaitForFrame(const TWindowProbe& window) {
    QSignalSpy shown(&window.Treemap(), &TTreemapController::FrameShown);
    return shown.wait(10000);
  }
  // The tile of the item named name (a file or a folder), searched in the picture on screen.
  static size_t TileOf(const TWindowProbe& window, const QString& name) {
    const TTreemapFrame* frame = window.Treemap().View()->Frame();
    if (!frame) return TTreemapLayout::NoTile;
    const auto& tiles = frame->Layout.Tiles();
    for (size_t i = 0; i < tiles.size(); ++i)
      if (tiles[i].Kind != TTileKind::FreeSpace && tiles[i].Kind != TTileKind::Rest &&
          NameOf(frame->Nodes->Entry(tiles[i].Node)) == name)
        return i;
    return TTreemapLayout::NoTile;
  }
  static QPoint CentreOf(const TWindowProbe& window, size_t tile) {
    return window.Treemap().View()->TileRect(tile).center();
  }
  static QImage Grab(const TWindowProbe& window) { return window.Treemap().View()->grab().toImage(); }
  static void Shot(const TTestWindow& window, const char* name) {
    const QByteArray folder = qgetenv("TARVELO_TREEMAP_SHOTS");
    if (!folder.isEmpty()) window->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
  }

private slots:
  void initTestCase() { QVERIFY(Work.isValid()); }

  void TilesAndRowsSelectEachOther() {
    const QString root = Work.filePath(QStringLiteral("tree"));
    MakeFile(root, QStringLiteral("disk.iso"), 40000000);
    MakeFile(root, QStringLiteral("Photos/holiday.jpg"), 20000000);
    MakeFile(root, QStringLiteral("Photos/beach.png"), 12000000);
    MakeFile(root, QStringLiteral("Music/song.mp3"), 15000000);
    MakeFile(root, QStringLiteral("Music/other.flac"), 9000000);
    for (int i = 0; i < 30; ++i) MakeFile(root, QStringLiteral("Code/f%1.cpp").arg(i), 200000 + 10000 * i);
    auto window = Fixture.Make(Fixture.Context({root}));
    window->resize(1000, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(QTest::qWaitFor([&] { return window.Scanner().Ready() && !window.Scanner().ScanRunning(); }, 30000));
    TTreemapView* view = window.Treemap().View();
    QCOMPARE(view->accessibleName(), QStringLiteral("Treemap"));
    QVERIFY(!view->isVisible());  // off until the user turns it on

    // F9 shows it; the picture comes from the worker.
    QSignalSpy shown(&window.Treemap(), &TTreemapController::FrameShown);
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(window.Actions()->actShowTreemap->isChecked());
    QVERIFY(shown.count() > 0 || shown.wait(10000));
    QVERIFY(view->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return view->Frame() && view->Frame()->Image.size() == view->size(); }, 10000));
    Shot(window, "21-folder.png");

    // The tile's colour is its category's, shaded by its cushion.
    const size_t photo = TileOf(window, QStringLiteral("holiday.jpg"));
    QVERIFY(photo != TTreemapLayout::NoTile);
    {
      const TTreemapTile& t = view->Frame()->Layout.Tiles()[photo];
      const int cx = (t.X0 + t.X1) / 2, cy = (t.Y0 + t.Y1) / 2;
      const QRgb got = Grab(window).pixel(cx, cy);
      const uint32_t hue = TileCategoryColour(TTileCategory::Images);
      const float light = CushionLight(t, cx, cy);
      QVERIFY(qAbs(qGreen(got) - qMin(255, int((hue >> 8 & 0xFF) * light + 0.5f))) <= 2);
      QVERIFY(qGreen(got) > qRed(got) + 40 && qGreen(got) > qBlue(got) + 40);
    }

    // A click on the tile selects its item in the tree, its folder opened; the panel's line
    // names it.
    QTest::mouseClick(view, Qt::LeftButton, {}, CentreOf(window, photo));
    const QModelIndex current = window.vst()->currentIndex();
    QCOMPARE(NameOf(window.TreeModel()->Nodes().Entry(window.TreeModel()->NodeOf(current))),
             QStringLiteral("holiday.jpg"));
    QVERIFY(window.vst()->isExpanded(current.parent()));
    QCOMPARE(NameOf(window.Selection().Entry()), QStringLiteral("holiday.jpg"));
    auto* line = window->findChild<QLabel*>(QStringLiteral("lblTreemapItem"));
    QVERIFY(line->text().contains(QStringLiteral("Photos/holiday.jpg")));
    QVERIFY(view->accessibleDescription().contains(QStringLiteral("holiday.jpg")));
    QCOMPARE(view->SelectedRect(), view->TileRect(photo));

    // A row selected in the tree frames its tile: black, white, black from the edge in.
    const QModelIndex iso = TreeRow(window, {"disk.iso"});
    window.vst()->setCurrentIndex(iso);
    const size_t isoTile = TileOf(window, QStringLiteral("disk.iso"));
    QCOMPARE(view->SelectedRect(), view->TileRect(isoTile));
    {
      const QImage image = Grab(window);
      const QRect r = view->SelectedRect();
      const QPoint mid(r.center().x(), r.top());
      QCOMPARE(image.pixel(mid) & 0xFFFFFF, 0x000000u);
      QCOMPARE(image.pixel(mid + QPoint(0, 1)) & 0xFFFFFF, 0xFFFFFFu);
      QCOMPARE(image.pixel(mid + QPoint(0, 2)) & 0xFFFFFF, 0x000000u);
    }

    // A double-click zooms into the folder of the tile, Backspace out; Enter zooms into the
    // selected folder, Home back to the root.
    const TFolderModel& nodes = window.TreeModel()->Nodes();
    const size_t song = TileOf(window, QStringLiteral("song.mp3"));
    QTest::mouseDClick(view, Qt::LeftButton, {}, CentreOf(window, song));
    QVERIFY(WaitForFrame(window));
    QCOMPARE(NameOf(nodes.Entry(window.Treemap().ZoomRoot())), QStringLiteral("Music"));
    QCOMPARE(view->Frame()->Layout.Root(), window.Treemap().ZoomRoot());
    QVERIFY(TileOf(window, QStringLiteral("disk.iso")) == TTreemapLayout::NoTile);
    QVERIFY(view->Frame()->Layout.Tiles()[TileOf(window, QStringLiteral("song.mp3"))].Width() > view->width() / 2);
    Shot(window, "21-zoomed.png");
    QTest::keyClick(view, Qt::Key_Backspace);
    QVERIFY(WaitForFrame(window));
    QCOMPARE(window.Treemap().ZoomRoot(), 0u);
    window.vst()->setCurrentIndex(TreeRow(window, {"Code"}));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(WaitForFrame(window));
    QCOMPARE(NameOf(nodes.Entry(window.Treemap().ZoomRoot())), QStringLiteral("Code"));
    QTest::keyClick(view, Qt::Key_Home);
    QVERIFY(WaitForFrame(window));
    QCOMPARE(window.Treemap().ZoomRoot(), 0u);

    // A live deletion greys the tile at once; after the refresh the layout leaves it out.
    const size_t other = TileOf(window, QStringLiteral("other.flac"));
    const QPoint at = CentreOf(window, other);
    window.Live().MarkDeleted(view->Frame()->Layout.Tiles()[other].Node);
    QVERIFY(QTest::qWaitFor(
        [&] {
          const QRgb p = Grab(window).pixel(at);
          return qAbs(qRed(p) - qGreen(p)) < 8 && qAbs(qGreen(p) - qBlue(p)) < 8;
        },
        5000));
    Shot(window, "21-deleted.png");
    window.Live().RefreshAfterMarks();
    QVERIFY(
        QTest::qWaitFor([&] { return TileOf(window, QStringLiteral("other.flac")) == TTreemapLayout::NoTile; }, 10000));

    // The panel's state and height are kept.
    window->close();
    window.reset();
    const QString ini = Fixture.ReadIni();
    QVERIFY(ini.contains(QStringLiteral("actShowTreemap_Checked=TRUE")));
    QVERIFY(ini.contains(QStringLiteral("treemapheight=")));
  }

  // A drive's scan with "Show Free Space in Treemap": one more tile beside the root's children,
  // half of the picture on a drive half free (its files are all its used space).
  // Labels are written in black or white by the tile's own brightness, so they read on the dark
  // palette as on the light one; the legend takes the palette's text colour.
  void LabelsReadOnLightAndDarkPalettes_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void LabelsReadOnLightAndDarkPalettes() {
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    if (dark) QApplication::setPalette(DarkPalette());
    const QString root = Work.filePath(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    MakeFile(root, QStringLiteral("disk.iso"), 40000000);     // a dark tile
    MakeFile(root, QStringLiteral("notes/a.txt"), 30000000);  // a bright one
    MakeFile(root, QStringLiteral("music/song.mp3"), 20000000);
    auto window = Fixture.Make(Fixture.Context({root}));
    window->resize(1000, 800);
    window->show();
    QVERIFY(QTest::qWaitFor([&] { return window.Scanner().Ready() && !window.Scanner().ScanRunning(); }, 30000));
    window.Actions()->actShowTreemap->setChecked(true);
    TTreemapView* view = window.Treemap().View();
    QVERIFY(QTest::qWaitFor([&] { return view->Frame() && view->Frame()->Image.size() == view->size(); }, 10000));
    const QImage image = Grab(window);
    Shot(window, dark ? "21-dark.png" : "21-light.png");
    for (const QString& name : {QStringLiteral("disk.iso"), QStringLiteral("a.txt"), QStringLiteral("song.mp3")}) {
      const size_t tile = TileOf(window, name);
      QVERIFY2(tile != TTreemapLayout::NoTile, qPrintable(name));
      const QRect label = view->TileRect(tile)
                              .adjusted(3, 3, 0, 0)
                              .intersected(QRect(0, 0, 90, 30).translated(view->TileRect(tile).topLeft()));
      // The tile's own colour just below the label's start, and the best contrast of a pixel of
      // the text on it.
      const QColor ground = image.pixelColor(label.left() + 10, label.bottom() + 6);
      double best = 0;
      for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
          best = std::max(best, ContrastRatio(image.pixelColor(x, y), ground));
      QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(name).arg(best)));
    }
    window.reset();
    QApplication::setPalette(before);
  }

  void FreeSpaceTileOfADrive() {
    const QString mount = Work.filePath(QStringLiteral("drive"));
    MakeFile(mount, QStringLiteral("a.iso"), 300000);
    MakeFile(mount, QStringLiteral("b/c.jpg"), 100000);
    TStartupContext context = Fixture.Context();
    context.Drives = {{mount, "/dev/sdz1", "ext4", "Data", TDriveKind::dkFixed, DriveValueEnumerate}};
    // 600,000 bytes used, of which the scan finds 400,000: free space is 40 % of the drive.
    context.Scan.DiskSpace = [](const QString&) { return TDiskSpace{1'000'000, 400'000}; };
    auto window = Fixture.Make(std::move(context));
    window->resize(1000, 800);
    window->show();
    ClickScan(window, 0);
    QVERIFY(WaitForScan(window));
    window.Actions()->actShowTreemap->setChecked(true);
    window.Actions()->actShowFreeSpace->setChecked(true);
    TTreemapView* view = window.Treemap().View();
    QVERIFY(QTest::qWaitFor([&] { return view->Frame() && view->Frame()->Image.size() == view->size(); }, 10000));
    const auto& tiles = view->Frame()->Layout.Tiles();
    const auto free =
        std::find_if(tiles.begin(), tiles.end(), [](const TTreemapTile& t) { return t.Kind == TTileKind::FreeSpace; });
    QVERIFY(free != tiles.end());
    const TTreemapTile& root = tiles.front();
    const double inner = double(root.Width() - 2) * (root.Height() - 2);
    const double share = double(free->Width()) * free->Height() / inner;
    QVERIFY2(qAbs(share - 0.4) < 0.02, qPrintable(QString::number(share)));
    const QRgb centre = Grab(window).pixel((free->X0 + free->X1) / 2, (free->Y0 + free->Y1) / 2);
    QVERIFY(qAbs(qRed(centre) - qBlue(centre)) < 24 && qRed(centre) > 150);  // the free tile's near-white
    Shot(window, "21-free-space.png");
    window.Actions()->actShowFreeSpace->setChecked(false);
    QVERIFY(WaitForFrame(window));
    QVERIFY(std::none_of(view->Frame()->Layout.Tiles().begin(), view->Frame()->Layout.Tiles().end(),
                         [](const TTreemapTile& t) { return t.Kind == TTileKind::FreeSpace; }));
  }
};

}  // namespace

int main(int argc, char** argv) {
  TTestHome home;
  QApplication app(argc, argv);
  TreemapTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "TreemapTest.moc"
