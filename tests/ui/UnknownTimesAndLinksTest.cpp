// Items the table knows little of, in the real window: entries of an ncdu export without a time
// show no time in the tree, the file list and the properties; a symbolic link found by a folder
// scan shows the letter L and the link icon.
#include "ColumnTable.h"
#include "DateTime.h"
#include "DateTimeFormat.h"
#include "PropertiesDialog.h"
#include "RowPainting.h"
#include "ScanFixture.h"
#include "TestHome.h"
#include "TreeView.h"

#include <QPainter>

using namespace tarvelo;

namespace {

// Matches by the end of the text, so a caller can pass a bare name or one with its separator. The
// first match among the direct children wins, and no match gives an invalid index.
QModelIndex Row(const QAbstractItemModel* model, const QModelIndex& parent, const QString& name) {
  for (int row = 0; row < model->rowCount(parent); ++row)
    if (model->index(row, 0, parent).data().toString().endsWith(name)) return model->index(row, 0, parent);
  return {};
}

}  // namespace

// Both tests share one temporary folder, where they use different names, while each makes a window
// of its own.
class UnknownTimesAndLinksTest : public QObject {
  Q_OBJECT
  QTemporaryDir Work;
  TWindowFixture Fixture;

private slots:
  void UnknownTimesShowNothing() {
    // "timed" has a time, "untimed" none.
    const QString file = Work.filePath(QStringLiteral("export.json"));
    QFile json(file);
    QVERIFY(json.open(QIODevice::WriteOnly));
    // The first object of the inner array is the folder itself; those after it are its files, of
    // 300 and 200 bytes.
    json.write(
        "[1,2,{\"progname\":\"test\"},[{\"name\":\"/data\",\"mtime\":1600000000},"
        "{\"name\":\"timed\",\"asize\":300,\"mtime\":1600000000},{\"name\":\"untimed\",\"asize\":200}]]\n");
    // Closing flushes the buffered text, so the scan reads a complete file.
    json.close();
    TStartupContext context = Fixture.Context();
    // Stands in for the file dialog. The reference to file stays valid because window, declared
    // later, is destroyed first.
    context.Scan.OpenDumpFile = [&file](QWidget*) { return file; };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ClickScan(*window, ItemIndex(*window, QStringLiteral("<MFT file>")));
    QVERIFY(WaitForScan(*window));

    const QModelIndex root = window.TreeModel()->RootIndex();
    auto modified = [](const QModelIndex& row, int column) { return row.siblingAtColumn(column).data().toString(); };
    // Built with the program's own formatter, so no date format or time zone is assumed here.
    const QString known = FormatModified(UnixSecondsToDateTime(1600000000));
    // "untimed" ends with "timed" as well; the right row is found because the tree starts with the
    // largest size, and 300 comes before 200.
    QCOMPARE(modified(Row(window.TreeModel(), root, QStringLiteral("timed")), colModified), known);
    QCOMPARE(modified(Row(window.TreeModel(), root, QStringLiteral("untimed")), colModified), QString());

    window.Pages()->setCurrentWidget(window.tsFiles());
    // Keeps the event loop running while it waits for the count, so a list filled after the page
    // change is not compared too early.
    QTRY_COMPARE(window.FilesModel()->rowCount(), 2);
    // The slash tells the two paths apart: "/data/untimed" ends with "timed" but not with
    // "/timed".
    QCOMPARE(modified(Row(window.FilesModel(), {}, QStringLiteral("/timed")), FileModifiedColumn), known);
    QCOMPARE(modified(Row(window.FilesModel(), {}, QStringLiteral("/untimed")), FileModifiedColumn), QString());

    // The properties dialog says the same of the entry (with nothing on disk to add).
    const uint32_t node = window.TreeModel()->NodeOf(Row(window.TreeModel(), root, QStringLiteral("untimed")));
    TItemDialogs dialogs;
    dialogs.SizeText = [&](uint64_t bytes) { return window->FormatSize(bytes); };
    dialogs.Engine = window.Scanner().Engine();
    TPropertiesDialog properties({{u"/nonexistent/untimed", node, window.TreeModel()->Nodes().Entry(node)}}, dialogs);
    // A known size beside the empty time shows that the dialog describes this entry and lacks only
    // its time.
    QCOMPARE(properties.Value(QStringLiteral("Size")), QStringLiteral("200 Bytes (200 bytes)"));
    QCOMPARE(properties.Value(QStringLiteral("Modified")), QString());
  }

  void SymbolicLinksHaveTheirLetterAndIcon() {
    const QString folder = Work.filePath(QStringLiteral("links"));
    MakeFile(folder, QStringLiteral("target.txt"), 100);
    // The existing file comes first, the link to create second.
    QVERIFY(QFile::link(folder + QStringLiteral("/target.txt"), folder + QStringLiteral("/link.txt")));
    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [folder](QWidget*, const QString&) { return folder; };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
    QVERIFY(WaitForScan(*window));
    const QModelIndex root = window.TreeModel()->RootIndex();
    const QModelIndex link = Row(window.TreeModel(), root, QStringLiteral("link.txt"));
    const QModelIndex target = Row(window.TreeModel(), root, QStringLiteral("target.txt"));
    QCOMPARE(link.siblingAtColumn(colAttributes).data().toString(), QStringLiteral("L"));
    // Without this check, a letter given to every file would pass too.
    QVERIFY(!target.siblingAtColumn(colAttributes).data().toString().contains(QLatin1Char('L')));

    // The picture before each name: the link icon, and the text file's type icon.
    QTreeView* vst = window.vst();
    // The rows below the root have a rectangle in the view only once it is expanded.
    vst->expand(root);
    QCoreApplication::processEvents();
    const QImage shot = vst->viewport()->grab().toImage();
    // visualRect answers in logical pixels while the grabbed image counts device pixels, so
    // position and size are scaled: at a ratio of 2, the 16 x 16 icon is cut out as 32 x 32.
    auto picture = [&](const QModelIndex& row) {
      const QRect cell = vst->visualRect(row);
      const QPoint at =
          (QPointF(cell.left() + 2 * TreeIndentStep + CellTextMargin, cell.top() + 1) * shot.devicePixelRatio())
              .toPoint();
      return shot.copy(QRect(at, QSize(16, 16) * shot.devicePixelRatio()));
    };
    const QImage linkPicture = picture(link);
    // Both names end in .txt, so a link drawn by its extension would show the same picture as its
    // target.
    QVERIFY(linkPicture != picture(target));
    QImage expected(linkPicture.size(), linkPicture.format());
    // With the ratio set, painting at 16 x 16 fills the whole image on scaled screens too.
    expected.setDevicePixelRatio(shot.devicePixelRatio());
    // The corner pixel supplies the row's background, which holds as long as the icon leaves that
    // corner uncovered.
    expected.fill(linkPicture.pixel(0, 0));
    {
      QPainter painter(&expected);
      window.FileAssociations().LinkIcon().paint(&painter, QRect(0, 0, 16, 16));
    }
    // RGB32 carries no alpha, so only the visible colours are compared.
    QCOMPARE(linkPicture.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
  }
};

TARVELO_TEST_MAIN(UnknownTimesAndLinksTest)
#include "UnknownTimesAndLinksTest.moc"
