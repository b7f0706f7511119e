// What the tree's cells paint: the text, colour and strike-out of every column for the kinds of
// rows, the pictures of the Folder column, the share bar pixel for pixel, and the selection
// summary's figures.
#include "DateTime.h"
#include "DateTimeFormat.h"
#include "FileAssociationDetails.h"
#include "FormatSize.h"
#include "Pictures.h"
#include "RecordingDevice.h"
#include "ScanFixture.h"
#include "TreeDelegate.h"
#include "TreeTable.h"

using namespace tarvelo;

namespace {

// Four distinct colours, so that a text drawn in the wrong role cannot pass by chance.
const QColor TextColour(10, 20, 30), GreyText(120, 120, 120), Highlight(0, 90, 200), Red(255, 0, 0);
// The cell starts at x = 100, so drawing that forgets the cell's own offset shows up.
const QRect Cell(100, 0, 200, 18);

// docs: three files (no group) with the colours' attributes; h: hidden, four files (a group);
// misc: a file deleted after the scan, one without extension and a symbolic link; old: files
// whose times are unknown; gaps: folders whose contents are missing.
struct TPaintTable {
  // Declared before the model, which refers to the table's entries, so that it is destroyed after
  // it.
  TTreeTable Table;
  TTreeModel Model;
  TFileEntry* Deleted;
  TPaintTable() {
    TFileEntry* root = Table.Root(0x6);  // as NTFS roots are: hidden and system
    TFileEntry* docs = Table.Folder(root, u"docs");
    // The sizes in docs add up to 400, which makes rha.doc's 250 bytes a share of 62.5 %. 0x800 is
    // the compressed bit, 0x802 adds hidden to it, and 0x23 is read-only, hidden and archive.
    Table.File(docs, u"c.txt", 100, 1, 0x800);
    Table.File(docs, u"hc.txt", 50, 1, 0x802);
    Table.File(docs, u"rha.doc", 250, 1, 0x23);
    TFileEntry* hidden = Table.Folder(root, u"h", 0x2);
    // Ten bytes each give every file a quarter of the group, and the times run from 40001 to
    // 40004, so h4 is the newest.
    for (char16_t i = u'1'; i <= u'4'; ++i) Table.File(hidden, std::u16string(u"h") + i, 10, 40000 + (i - u'0'));
    TFileEntry* misc = Table.Folder(root, u"misc");
    // The only file in misc with any bytes: its share would be 100 % if it were not marked
    // deleted.
    Deleted = Table.File(misc, u"d.bin", 50);
    Table.File(misc, u"README", 0);
    // 0x400 is the reparse point bit, shown as the letter L and with the link icon.
    Table.File(misc, u"link", 0, 1, 0x400);
    TFileEntry* old = Table.Folder(root, u"old", 0, DateTime1601);
    Table.File(old, u"no time", 1, DateTime1601);  // as a record's zero or an import without one
    Table.File(old, u"zero", 1, 0);                // as a new entry leaves it
    TFileEntry* gaps = Table.Folder(root, u"gaps");
    Table.Folder(gaps, u"not scanned")->Flags |= FlagNotScanned;
    Table.Folder(gaps, u"unreadable")->Flags |= FlagUnreadable;
    Model.Install(Table.Folders(), Table.Engine.get());
    // Set after Install and without telling the model, so the cells must read the mark from the
    // entry when they are drawn.
    Deleted->Deleted = 1;  // as the live updates mark it
  }
  // The node at the path of Folder texts below the root ("" for the root).
  uint32_t Find(const QStringList& path) const {
    QModelIndex at = Model.RootIndex();
    for (const QString& name : path) {
      // Kept apart from the index being moved, so the loop goes on over the same parent after a
      // match, and an unchanged index afterwards means that no row had the name.
      const QModelIndex parent = at;
      for (int row = 0; row < Model.rowCount(parent); ++row)
        if (Model.index(row, 0, parent).data().toString() == name) at = Model.index(row, 0, parent);
      if (at == parent) return TFolderModel::NoNode;
    }
    return Model.NodeOf(at);
  }
};

// The option carries no selected state, so the colours expected are those of an unselected row.
QStyleOptionViewItem CellOption() {
  QStyleOptionViewItem option;
  option.rect = Cell;
  QPalette palette;
  // This sets the role for all colour groups. The disabled grey has to follow it, or it would be
  // overwritten.
  palette.setColor(QPalette::Text, TextColour);
  palette.setColor(QPalette::Disabled, QPalette::Text, GreyText);
  option.palette = palette;
  return option;
}

}  // namespace

class TreePaintTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;

private slots:
  // Runs once before the other tests. Compressed names are expected in the highlight colour, which
  // would otherwise depend on the desktop's theme.
  void initTestCase() {
    QPalette app = QApplication::palette();
    app.setColor(QPalette::Active, QPalette::Highlight, Highlight);
    QApplication::setPalette(app);
  }

  void CellTextColourAndStrikeOut_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");  // empty: nothing drawn
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("struck");
    using L = QStringList;
    const QString group = QStringLiteral("[4 Files in C:\\h]");
    QTest::newRow("root name") << L{} << int(colFolder) << "C:\\" << TextColour << false;
    QTest::newRow("root share") << L{} << int(colPercent) << "100.0 %" << TextColour << false;
    // The root has the hidden and system bits, yet it shows no letters and its name above is not
    // greyed. For an empty text the colour and the strike-out are not compared.
    QTest::newRow("root attributes") << L{} << int(colAttributes) << "" << QColor() << false;
    // 12 files (3 in docs, 4 in h, 3 in misc, 2 in old) and 7 folders (the five below the root and
    // the two in gaps).
    QTest::newRow("root items: files and folders") << L{} << int(colItems) << "19" << TextColour << false;
    QTest::newRow("folder") << L{"docs"} << int(colFolder) << "docs" << TextColour << false;
    QTest::newRow("folder items") << L{"docs"} << int(colItems) << "3" << TextColour << false;
    QTest::newRow("folder folders") << L{"docs"} << int(colFolders) << "0" << TextColour << false;
    QTest::newRow("hidden folder") << L{"h"} << int(colFolder) << "h" << GreyText << false;
    // Grey is for the name only; the other columns of a hidden folder keep the normal text colour.
    QTest::newRow("hidden folder attributes") << L{"h"} << int(colAttributes) << "H" << TextColour << false;
    QTest::newRow("compressed file") << L{"docs", "c.txt"} << int(colFolder) << "c.txt" << Highlight << false;
    QTest::newRow("compressed file size") << L{"docs", "c.txt"} << int(colSize) << "100 Bytes" << TextColour << false;
    // The file has both bits, hidden and compressed, and grey goes before the highlight colour.
    QTest::newRow("hidden wins") << L{"docs", "hc.txt"} << int(colFolder) << "hc.txt" << GreyText << false;
    QTest::newRow("attribute letters") << L{"docs", "rha.doc"} << int(colAttributes) << "RHA" << TextColour << false;
    QTest::newRow("share of parent") << L{"docs", "rha.doc"} << int(colPercent) << "62.5 %" << TextColour << false;
    QTest::newRow("file has no counts") << L{"docs", "rha.doc"} << int(colFiles) << "" << QColor() << false;
    QTest::newRow("group of a hidden folder") << L{"h", group} << int(colFolder) << group << TextColour << false;
    QTest::newRow("group files") << L{"h", group} << int(colFiles) << "4" << TextColour << false;
    QTest::newRow("group folders") << L{"h", group} << int(colFolders) << "0" << TextColour << false;
    // The group's folder is hidden, but neither its letter nor its grey passes to the group's row.
    QTest::newRow("group attributes") << L{"h", group} << int(colAttributes) << "" << QColor() << false;
    QTest::newRow("group time: its newest file")
        << L{"h", group} << int(colModified) << FormatModified(40004) << TextColour << false;
    // 10 of the group's 40 bytes.
    QTest::newRow("file in a group: share of the files")
        << L{"h", group, "h4"} << int(colPercent) << "25.0 %" << TextColour << false;
    QTest::newRow("link letter") << L{"misc", "link"} << int(colAttributes) << "L" << TextColour << false;
    QTest::newRow("unknown time") << L{"old", "no time"} << int(colModified) << "" << QColor() << false;
    QTest::newRow("time left 0") << L{"old", "zero"} << int(colModified) << "" << QColor() << false;
    // Neither the folder nor its two files have a known time, so there is nothing to show for it.
    QTest::newRow("folder of unknown time") << L{"old"} << int(colModified) << "" << QColor() << false;
    QTest::newRow("deleted name") << L{"misc", "d.bin"} << int(colFolder) << "d.bin" << Red << true;
    // Red and strike-out cover the whole row, not just the name. The size stays as it was scanned,
    // while the share drops to 0.
    QTest::newRow("deleted size") << L{"misc", "d.bin"} << int(colSize) << "50 Bytes" << Red << true;
    QTest::newRow("deleted share") << L{"misc", "d.bin"} << int(colPercent) << "0.0 %" << Red << true;
  }
  void CellTextColourAndStrikeOut() {
    QFETCH(QStringList, path);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(bool, struck);
    TPaintTable sample;
    const uint32_t node = sample.Find(path);
    QVERIFY(node != TFolderModel::NoNode);
    const QList<QIcon> images = FolderImages();
    TFileAssociationDetails icons;
    TTreeDelegate delegate(images, icons, nullptr);
    TRecordingDevice device;
    {
      // The painter ends with this block, before the recording is read.
      QPainter painter(&device);
      delegate.vstDrawNode(&painter, CellOption(), sample.Model, node, column);
    }
    const QList<TDrawnText>& texts = device.Recorded().Texts;
    // The model's text and the painted text are compared with the same expectation, so the two
    // cannot drift apart.
    QCOMPARE(sample.Model.CellText(node, column), text);  // what screen readers are told
    if (text.isEmpty()) {
      // An empty cell must not issue a text call at all, not even one with an empty string.
      QVERIFY(texts.isEmpty());
      return;
    }
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts[0].Text, text);
    QCOMPARE(texts[0].Colour, colour);
    QCOMPARE(texts[0].StrikeOut, struck);
  }

  void FolderColumnPictures_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("pictures");  // a badge is the second
    QTest::newRow("root") << QStringList{} << 1;
    QTest::newRow("folder") << QStringList{"docs"} << 1;
    QTest::newRow("file with extension") << QStringList{"docs", "c.txt"} << 1;
    // No picture is drawn, but its place stays free, so the name lines up with those of its
    // siblings. A file group, by contrast, has neither picture nor indent.
    QTest::newRow("file without extension") << QStringList{"misc", "README"} << 0;
    QTest::newRow("symbolic link") << QStringList{"misc", "link"} << 1;
    QTest::newRow("file group") << QStringList{"h", "[4 Files in C:\\h]"} << 0;
    // The folder picture and a badge on top of it.
    QTest::newRow("folder not scanned") << QStringList{"gaps", "not scanned"} << 2;
    QTest::newRow("unreadable folder") << QStringList{"gaps", "unreadable"} << 2;
  }
  void FolderColumnPictures() {
    QFETCH(QStringList, path);
    QFETCH(int, pictures);
    TPaintTable sample;
    const QList<QIcon> images = FolderImages();
    TFileAssociationDetails icons;
    TTreeDelegate delegate(images, icons, nullptr);
    TRecordingDevice device;
    {
      QPainter painter(&device);
      delegate.vstDrawNode(&painter, CellOption(), sample.Model, sample.Find(path), colFolder);
    }
    const TRecordingEngine& drawn = device.Recorded();
    const int textLeft = Cell.left() + CellTextMargin;
    QCOMPARE(drawn.Pictures.size(), pictures);
    // One pixel below the cell's top, which centres a 16 pixel picture in the 18 pixel row.
    if (pictures) QCOMPARE(drawn.Pictures[0].topLeft(), QPointF(textLeft, Cell.top() + 1));
    // A badge sits over the picture's lower right corner, inside it.
    if (pictures == 2) QVERIFY(QRectF(textLeft, Cell.top() + 1, 16, 16).contains(drawn.Pictures[1]));
    if (path == QStringList{"misc", "link"})  // its own icon, whatever its name
      QCOMPARE(drawn.Images.value(0), icons.LinkIcon().pixmap(16, 16).toImage());
    // A picture, or the place of one for a file without an icon, shifts the name by 20.
    const bool group = path.size() == 2 && path[1].startsWith(QLatin1Char('['));
    // Checked first, because the next line reads the first text without a test of its own.
    QCOMPARE(drawn.Texts.size(), 1);
    QCOMPARE(drawn.Texts[0].Where.x(), qreal(textLeft + (group ? 0 : PictureIndent)));
  }

  void ShareBarPixels_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("indent");   // 12ths of the 120 pixel cell: 10 each, up to 70
    QTest::addColumn<int>("fillEnd");  // first pixel after the fill
    QTest::addColumn<QColor>("fill");
    // The bar runs from 10 to 120, 110 pixels, and half of that ends the fill at 65. The row over
    // 100 % has the same level and the same colour, so the percentage does not affect the colour.
    QTest::newRow("level 0, 50 %") << 0 << 50.0 << 10 << 65 << QColor(157, 164, 255);
    // Level 7 would start at 80 but is held at 70; half of the remaining 50 pixels ends at 95.
    QTest::newRow("level 7, 50 %") << 7 << 50.0 << 70 << 95 << QColor(139, 153, 255);
    // 99.9 % of 60 pixels is 59.94, cut down to 59 and not rounded up, so the fill stops right
    // before the outline at 119.
    QTest::newRow("level 5, 99.9 %") << 5 << 99.9 << 60 << 119 << QColor(67, 112, 255);
    // The share is held at 100 %, so the fill cannot run out of the cell.
    QTest::newRow("over 100 %") << 0 << 250.0 << 10 << 120 << QColor(157, 164, 255);
    QTest::newRow("0 %") << 2 << 0.0 << 30 << 30 << QColor();
  }
  void ShareBarPixels() {
    QFETCH(int, level);
    QFETCH(double, percent);
    QFETCH(int, indent);
    QFETCH(int, fillEnd);
    QFETCH(QColor, fill);
    // Exactly one cell in size and without an alpha channel, so pixels can be compared as plain
    // colours.
    QImage image(120, 18, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      DrawShareBar(&painter, image.rect(), level, percent);
    }
    const QColor outline(224, 224, 224), white(Qt::white);
    auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    QCOMPARE(at(indent - 1, 8), white);     // left of the bar
    QCOMPARE(at(indent, 8), outline);       // the outline's left edge
    QCOMPARE(at(indent + 5, 0), outline);   // its top edge
    QCOMPARE(at(indent + 5, 16), outline);  // its bottom edge, one row above the cell's last
    QCOMPARE(at(indent + 5, 17), white);    // the cell's last row stays clear
    QCOMPARE(at(119, 8), outline);          // its right edge, the cell's last column
    if (fill.isValid()) {
      QCOMPARE(at(indent + 1, 8), fill);
      // The lowest row of the fill, directly above the bottom outline.
      QCOMPARE(at(indent + 1, 15), fill);
      // With a full bar the last pixel belongs to the outline, which must stay visible over the
      // fill.
      QCOMPARE(at(fillEnd - 1, 8), fillEnd == 120 ? outline : fill);
      // At 119 and beyond there is no white left to find, only the right edge or the end of the
      // image.
      if (fillEnd < 119) QCOMPARE(at(fillEnd, 8), white);
    } else {
      QCOMPARE(at(indent + 1, 8), white);
    }
  }

  void SelectionSummary_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<qulonglong>("total");
    QTest::addColumn<qulonglong>("free");
    QTest::addColumn<qulonglong>("rootSize");  // 0: no results
    QTest::addColumn<QStringList>("texts");    // drive, name, total, used, used %, free, free %
    const QString drive = QStringLiteral("[/] Local Disk (ext4, nvme0n1p2)");
    const QString dump = QStringLiteral("<MFT file>");
    // 500'000'000'000 bytes divided by 1024 three times is 465.66, shown as 465.7 GB; the
    // 400'000'000'000 used bytes give 372.5 GB.
    QTest::newRow("500 GB, 100 GB free") << drive << 500'000'000'000ull << 100'000'000'000ull << 0ull
                                         << QStringList{"[/]",      "Local Disk", "465.7 GB", "372.5 GB",
                                                        "(80.00%)", "93.1 GB",    "(20.00%)"};
    // With a total of 0 there is nothing to divide by, so the percentages read n/a while the sizes
    // read 0.
    QTest::newRow("vanished drive") << drive << 0ull << 0ull << 0ull
                                    << QStringList{"[/]", "Local Disk", "0", "0", "n/a", "0", "n/a"};
    QTest::newRow("dump item") << dump << 0ull << 0ull << 0ull
                               << QStringList{"n/a", "n/a", "n/a", "n/a", "", "n/a", ""};
    QTest::newRow("dump item with results")
        << dump << 0ull << 0ull << 3072ull << QStringList{"<File>", "C:", "n/a", "3.0 KB", "", "n/a", ""};
    // The root's 2'000'000 bytes are held at the volume's 1'000'000. Free space then becomes 0,
    // although the system reports 100'000 bytes.
    QTest::newRow("root larger than the volume")
        << drive << 1'000'000ull << 100'000ull << 2'000'000ull
        << QStringList{"[/]", "Local Disk", "976.6 KB", "976.6 KB", "(100.00%)", "0", "(0.00%)"};
  }
  void SelectionSummary() {
    QFETCH(QString, item);
    QFETCH(qulonglong, total);
    QFETCH(qulonglong, free);
    QFETCH(qulonglong, rootSize);
    QFETCH(QStringList, texts);
    TStartupContext context = Fixture.Context();
    // The row's figures stand in for the system's answer, so no real drive is needed. They are
    // captured by value, since the window keeps calling this later.
    context.Scan.DiskSpace = [=](const QString&) { return TDiskSpace{total, free}; };
    auto window = Fixture.Make(context);
    window.Scan().cbDrive->setCurrentIndex(ItemIndex(*window, item));
    // Results whose root is as large as the row says (sizes that exceed the volume come back
    // with the live updates' sums).
    if (rootSize) {
      TTreeTable table;
      // The only file, so the root's total is exactly its size.
      table.File(table.Root(), u"data", rootSize);
      TScanResult results;
      results.Folders = std::make_unique<TFolderModel>(table.Nodes());
      results.Root = table.Engine->Directories.Find(5);
      // Moved last: the lookup of the root above still goes through the table's engine.
      results.Engine = std::move(table.Engine);
      window.Scanner().HandOver(results, false);
    }
    // Called once the item is chosen and the results are in place, because the summary draws on
    // both.
    window.Scanner().UpdateSelectionSummary();
    const TScanPanel& s = window.Scan();
    // The same order as the texts in the data rows; one comparison shows all labels when one is
    // wrong.
    QCOMPARE((QStringList{s.lblDrive->text(), s.lblDriveSerial->text(), s.lblTotalSpace->text(), s.lblSpaceUsed->text(),
                          s.lblSpaceUsedPerc->text(), s.lblSpaceFree->text(), s.lblSpaceFreePerc->text()}),
             texts);
  }

  // The summary must be filled by showing the window alone, and follow a change of unit without a
  // scan or a new selection.
  void SummaryAtShowAndWithTheUnit() {
    TStartupContext context = Fixture.Context();
    context.Scan.DiskSpace = [](const QString&) { return TDiskSpace{3 << 20, 1 << 20}; };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window.Scan().lblTotalSpace->text(), QStringLiteral("3.0 MB"));
    window.Actions()->actDisplayKB->trigger();
    // 3 << 20 bytes are 3072 KB, large enough to show the thousands separator too.
    QCOMPARE(window.Scan().lblTotalSpace->text(), QStringLiteral("3,072.0 KB"));
  }
};

QTEST_MAIN(TreePaintTest)
#include "TreePaintTest.moc"
