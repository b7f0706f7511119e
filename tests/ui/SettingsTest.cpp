// The settings file as the window reads it at its first show and writes it when it closes.
#include "MaxFilesBox.h"
#include "SettingsFile.h"
#include "TestHome.h"
#include "WindowFit.h"
#include "WindowFixture.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

using namespace tarvelo;

namespace {

// Keys come back in file order with duplicates kept, so callers can check order as well as
// presence. The name is the text before the first '=', as "Comment" from "Comment=a,b,c"; section
// headings and comment lines drop out only because they hold no '='.
QStringList KeysOf(const QString& ini) {
  QStringList keys;
  for (const QString& line : ini.split('\n'))
    if (line.contains('=')) keys << line.section('=', 0, 0);
  return keys;
}

// The Folder column's width for a stored one: wider when the window leaves more.
int FolderWidth(const TWindowProbe& window, int stored) {
  const QHeaderView* header = window.vst()->header();
  int others = 0;
  // Starts at 1 to leave out the Folder column itself. sectionSize takes logical indices, so the
  // sum holds even after columns were moved.
  for (int i = 1; i < header->count(); ++i) others += header->sectionSize(i);
  // With a viewport of 900 and 500 taken by the others, a stored 222 becomes 400, while a stored
  // 450 stays 450.
  return std::max(stored, window.vst()->viewport()->width() - others);
}

// The design size, made smaller where the screen is.
QSize DesignSize(const TfrmTarveloMain& window) {
  // The menu bar's height is added because it depends on style and font, while 991 by 596 is
  // fixed.
  return FittedWindowSize(QSize(991, 596) + QSize(0, window.menuBar()->sizeHint().height()),
                          window.screen()->availableGeometry());
}

// The value of the first line holding key. MultilineOption lets ^ and $ match at each line, not
// just at the ends of the text. A missing key and an empty value both give an empty string, so use
// KeysOf to tell them apart. The key goes into the pattern unescaped and must hold no regular
// expression signs.
QString ValueOf(const QString& ini, const QString& key) {
  const QRegularExpression re(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption);
  return re.match(ini).captured(1);
}

}  // namespace

// Each test has its own fixture, whose settings file links the windows made from it: one window's
// closing state is the next one's start. Text for WriteIni must be in place before show(), which
// reads it.
class SettingsTest : public QObject {
  Q_OBJECT

private slots:
  // Two windows in turn: the first is changed from its design state and closed, the file is
  // checked, then a second one must show the same state. The first lives in an inner block so that
  // it is gone before the file is read.
  void NewFileHoldsEveryKeyInOrderAndReadsBack() {
    TWindowFixture f;
    {
      auto window = f.Make();
      window->show();
      window.Actions()->actDisplayKB->trigger();
      window.Actions()->actWindowsContextMenu->setChecked(true);
      window.Search().rbMatchFilename->setChecked(true);
      window.Warning().cbDontShowWarning->setChecked(true);
      window.vst()->header()->resizeSection(0, 222);
      // moveSection takes visual positions, unlike resizeSection, hence the lookup for logical
      // column 5. The move pushes column 0 to position 1, which the second window must show too.
      window.vst()->header()->moveSection(window.vst()->header()->visualIndex(5), 0);  // "Attributes" first
      window.vstFiles()->header()->resizeSection(4, 33);
      SelectMaxFiles(window.Search().cbMaxFiles, 10000);
      window.Pages()->setCurrentIndex(1);
      window->close();
    }
    const QString ini = f.ReadIni();
    // The whole list is compared, so a new setting or column, or another writing order, must be
    // entered here as well. It comes to 1 + 8 * 2 + 5 * 2 + 23 = 50 keys.
    QStringList expected{"FormVersion"};
    for (int i = 0; i < 8; ++i) expected << QStringLiteral("col%1width").arg(i) << QStringLiteral("col%1pos").arg(i);
    for (int i = 0; i < 5; ++i)
      expected << QStringLiteral("filescol%1width").arg(i) << QStringLiteral("filescol%1pos").arg(i);
    expected << "maxfiles"
             << "pageindex"
             << "ShowCmd"
             << "Flags"
             << "PixelsPerInch"
             << "MinMaxPos"
             << "NormPos"
             << "actDisplayBytes_Checked"
             << "actDisplayDynamic_Checked"
             << "actDisplayGB_Checked"
             << "actDisplayKB_Checked"
             << "actDisplayMB_Checked"
             << "actWindowsContextMenu_Checked"
             << "actRunAsAdmin_Checked"
             << "actShowTreemap_Checked"
             << "actShowFreeSpace_Checked"
             << "cbDontShowWarning_Checked"
             << "rbMatchFilename_Checked"
             << "rbMatchPath_Checked"
             << "actStayOnFileSystem_Checked"
             << "actSizesApparent_Checked"
             << "actSizesOnDisk_Checked"
             << "actLinksOnce_Checked";
    QVERIFY(ini.startsWith("[frmTarveloMain]\n"));
    QCOMPARE(KeysOf(ini), expected);
    QCOMPARE(ValueOf(ini, "FormVersion"), QStringLiteral("0"));
    QCOMPARE(ValueOf(ini, "maxfiles"), QStringLiteral("10000"));
    QCOMPARE(ValueOf(ini, "actDisplayKB_Checked"), QStringLiteral("TRUE"));
    QCOMPARE(ValueOf(ini, "actDisplayDynamic_Checked"), QStringLiteral("FALSE"));
    QCOMPARE(ValueOf(ini, "ShowCmd"), QStringLiteral("1"));
    // Only the form is checked, since the position depends on the screen; coordinates may be
    // negative.
    QVERIFY(QRegularExpression("^-?\\d+,-?\\d+,-?\\d+,-?\\d+$").match(ValueOf(ini, "NormPos")).hasMatch());

    auto again = f.Make();
    again->show();
    QVERIFY(again.Actions()->actDisplayKB->isChecked());
    QVERIFY(!again.Actions()->actDisplayDynamic->isChecked());
    QVERIFY(again.Actions()->actWindowsContextMenu->isChecked());
    QVERIFY(again.Search().rbMatchFilename->isChecked());
    QVERIFY(again.Warning().cbDontShowWarning->isChecked());
    QVERIFY(!again.Warning().lblWarning->isVisible());
    QCOMPARE(again.vst()->header()->sectionSize(0), FolderWidth(*again, 222));
    QCOMPARE(again.vst()->header()->visualIndex(5), 0);
    QCOMPARE(again.vst()->header()->visualIndex(0), 1);
    QCOMPARE(again.vstFiles()->header()->sectionSize(4), 33);
    QCOMPARE(MaxFilesValue(again.Search().cbMaxFiles), 10000);
    QCOMPARE(again.Pages()->currentIndex(), 1);
  }

  void MissingFileGivesTheDesignState() {
    TWindowFixture f;
    auto window = f.Make();
    window->show();
    QVERIFY(window.Actions()->actDisplayDynamic->isChecked());
    QVERIFY(!window.Actions()->actRunAsAdmin->isChecked());
    QVERIFY(!window.Actions()->actWindowsContextMenu->isChecked());
    QCOMPARE(window.vst()->header()->sectionSize(0), FolderWidth(*window, 330));
    QCOMPARE(MaxFilesValue(window.Search().cbMaxFiles), 1000);
    QCOMPARE(window.Pages()->currentIndex(), 0);
    QCOMPARE(window->size(), DesignSize(*window));
  }

  void HandWrittenValues() {
    TWindowFixture f;
    // Each line tries one way of reading: other spellings of a boolean, a word that is none, an
    // empty number, a word for a number, a leading blank, a number that is not taken over, and an
    // unknown key.
    f.WriteIni(
        "; kept as written\n[frmTarveloMain]\n"
        "actRunAsAdmin_Checked=True\n"
        "actWindowsContextMenu_Checked=n\n"
        "rbMatchFilename_Checked=YES\n"
        "actDisplayGB_Checked=maybe\n"
        "col0width=\n"
        "col1width=wide\n"
        "col2width= 150\n"
        "maxfiles=5000\n"
        "pageindex=1\n"
        "Comment=a,b,c\n");
    // Must come before the window is made: closing it rewrites True as TRUE, and this check would
    // then fail.
    QVERIFY(!ReadRunAsAdminSetting(f.IniFileName()));  // start-up wants exactly TRUE
    {
      auto window = f.Make();
      window->show();
      QVERIFY(window.Actions()->actRunAsAdmin->isChecked());  // the window reads it leniently
      QVERIFY(!window.Actions()->actWindowsContextMenu->isChecked());
      QVERIFY(window.Search().rbMatchFilename->isChecked());
      QVERIFY(!window.Search().rbMatchPath->isChecked());
      QVERIFY(!window.Actions()->actDisplayGB->isChecked());  // not a boolean: unchanged
      // An empty number reads as 0; the column then takes the width the others leave.
      QCOMPARE(window.vst()->header()->sectionSize(0), FolderWidth(*window, 0));
      QCOMPARE(window.vst()->header()->sectionSize(1), 110);  // not a number: left as it was
      QCOMPARE(window.vst()->header()->sectionSize(2), 150);  // and the next ones still apply
      // 5000 is a valid number but leaves the box at its default of 1000.
      QCOMPARE(MaxFilesValue(window.Search().cbMaxFiles), 1000);
      QCOMPARE(window.Pages()->currentWidget(), window.tsFiles());
      window->close();
    }
    const QString ini = f.ReadIni();
    // Known keys are rewritten in place in the one spelling, TRUE or FALSE, below the untouched
    // comment line.
    QVERIFY(
        ini.startsWith("; kept as written\n[frmTarveloMain]\nactRunAsAdmin_Checked=TRUE\n"
                       "actWindowsContextMenu_Checked=FALSE\nrbMatchFilename_Checked=TRUE\n"));
    QCOMPARE(ValueOf(ini, "Comment"), QStringLiteral("a,b,c"));
    // Nine keys stand before it in the text above, so its index is 9; the first key that text
    // lacks, FormVersion, comes right after.
    QCOMPARE(KeysOf(ini).indexOf("Comment"), 9);  // its place is kept, new keys follow
    QCOMPARE(KeysOf(ini).at(10), QStringLiteral("FormVersion"));
  }

  // A row that leaves out a key expects its default: 1000 files or page 0. Page numbers outside
  // the tabs, 7 and -1, also end at page 0.
  void MaxFilesAndPageValues_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("maxfiles");
    QTest::addColumn<int>("page");
    QTest::newRow("ALL") << QByteArray("maxfiles=0\npageindex=2") << 0 << 2;
    QTest::newRow("10000") << QByteArray("maxfiles=10000") << 10000 << 0;
    QTest::newRow("invalid page") << QByteArray("maxfiles=100\npageindex=7") << 100 << 0;
    QTest::newRow("negative page") << QByteArray("pageindex=-1") << 1000 << 0;
  }
  void MaxFilesAndPageValues() {
    QFETCH(QByteArray, text);
    QFETCH(int, maxfiles);
    QFETCH(int, page);
    TWindowFixture f;
    f.WriteIni("[frmTarveloMain]\n" + text + "\n");
    auto window = f.Make();
    window->show();
    QCOMPARE(MaxFilesValue(window.Search().cbMaxFiles), maxfiles);
    // The stored 2 is the About page, which stays the last tab when pages are added before it.
    QCOMPARE(window.Pages()->currentWidget(), page == 2 ? window.tsAbout() : window.Pages()->widget(page));
  }

  void PlacementAppliesOnlyAtTheSameResolution() {
    TWindowFixture f;
    QByteArray dpi;
    {
      auto probe = f.Make();
      // The resolution differs between platforms, so it is asked of a real window. That window
      // must be gone before WriteIni, because even one never shown writes the file at its end.
      dpi = QByteArray::number(probe->logicalDpiY());
    }
    f.WriteIni("[frmTarveloMain]\nShowCmd=1\nPixelsPerInch=" + dpi + "\nNormPos=40,30,1040,730\n");
    {
      auto window = f.Make();
      window->show();
      // NormPos holds left, top, right, bottom: 1040 - 40 = 1000 wide and 730 - 30 = 700 high.
      QCOMPARE(window->geometry(), QRect(40, 30, 1000, 700));
    }
    // The 1 in front makes another resolution out of any real one, 96 becoming 196. ShowCmd 3
    // stands for maximised.
    f.WriteIni("[frmTarveloMain]\nShowCmd=3\nPixelsPerInch=1" + dpi + "\nNormPos=40,30,1040,730\n");
    {
      auto window = f.Make();
      window->show();
      QVERIFY(window->isMaximized());                     // the state still applies
      QVERIFY(window->normalGeometry().width() != 1000);  // the design size is kept
    }
    // The resolution matches here, so only the right edge of 40, left of 900, can make the
    // placement be ignored.
    f.WriteIni("[frmTarveloMain]\nPixelsPerInch=" + dpi + "\nNormPos=900,30,40,730\n");
    {
      auto window = f.Make();
      window->show();
      QCOMPARE(window->width(), DesignSize(*window).width());  // left not below right: ignored
    }
  }

  void MinimisedWindowIsSavedAsNormal() {
    TWindowFixture f;
    {
      auto window = f.Make();
      window->show();
      window->showMinimized();
      window->close();
    }
    // 1 is the normal state, so the next start does not come up minimised.
    QCOMPARE(ValueOf(f.ReadIni(), "ShowCmd"), QStringLiteral("1"));
  }

  void WindowNeverShownWritesNoPlacementOrOptions() {
    TWindowFixture f;
    // Destroyed without show() or close(), the window still writes column widths and maxfiles, but
    // neither its placement nor the options.
    f.Make().reset();
    const QStringList keys = KeysOf(f.ReadIni());
    QVERIFY(keys.contains("col0width") && keys.contains("maxfiles"));
    QVERIFY(!keys.contains("NormPos"));
    QVERIFY(!keys.contains("actRunAsAdmin_Checked"));
  }
};

TARVELO_TEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
