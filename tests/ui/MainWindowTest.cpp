// The window frame: actions, menus, views, panels and the window-level behaviour.
#include "DriveCombo.h"
#include "MaxFilesBox.h"
#include "ProductInfo.h"
#include "Relaunch.h"
#include "StartUp.h"
#include "TestHome.h"
#include "ViewSetup.h"
#include "ScanFixture.h"

#include <QAccessible>
#include <QDir>
#include <QHeaderView>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QScopeGuard>
#include <QToolTip>
#include <sys/mount.h>
#include <unistd.h>

using namespace tarvelo;

// Drives the main window through its widgets and actions and checks what it shows, stores and
// starts, with one private slot per test case, which Qt Test runs in turn. A slot usually builds a
// window from the shared Fixture, acts on it with keys, clicks, triggered actions or hand-made
// events, and then compares labels, action states, files or recorded messages. Fixture lives as
// long as the test object, so its Admin flag and its Messages and Errors lists outlast a slot, and
// tests that count entries clear the list first. Scans, focus changes, mounts and started
// processes finish later, so those checks wait instead of comparing at once.
class MainWindowTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;

private slots:
  // The item commands wait for results: before a scan their keys do nothing; after one, each
  // key reaches its action from the focused tree, as the other commands' keys do at any time
  // (Enter opens, F5 scans again, Ctrl+N starts a new instance, Alt+F4 closes the window).
  void ShortcutsTriggerTheirActions() {
    // The file gives the scan a result, and it is also the evidence later on that the Delete keys
    // removed nothing.
    QTemporaryDir folder;
    MakeFile(folder.path(), QStringLiteral("f"), 1);
    TStartupContext context = Fixture.Context();
    // Stands in for the folder dialog, which would block the test. The lambda holds folder by
    // reference, so folder must outlive the window that calls it.
    context.Scan.PickFolder = [&](QWidget*, const QString&) { return folder.path(); };
    auto window = Fixture.Make(context);
    window->show();
    // Being exposed is not enough here: Qt delivers shortcuts only to the active window.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const TMainActions& a = *window.Actions();
    struct TKey {
      Qt::Key Key;
      Qt::KeyboardModifiers Modifiers;
      QAction* Action;
    };
    const TKey itemKeys[] = {{Qt::Key_C, Qt::ControlModifier, a.actCopyPath},
                             {Qt::Key_E, Qt::ControlModifier, a.actExplorerHere},
                             {Qt::Key_P, Qt::ControlModifier, a.actCommandPromptHere},
                             {Qt::Key_Delete, Qt::NoModifier, a.actDeleteRecycle},
                             {Qt::Key_Delete, Qt::ShiftModifier, a.actDeleteNoRecycle}};
    QTreeView* tree = window.vst();
    // Each press gets its own spy, so the result counts that press alone. The tree takes the focus
    // again every time, since an action triggered before may have moved it.
    const auto pressed = [&](const TKey& key) {
      tree->setFocus();
      QSignalSpy triggered(key.Action, &QAction::triggered);
      QTest::keyClick(tree, key.Key, key.Modifiers);
      return triggered.count();
    };
    // All five keys must count 0 while there are no results. An item action enabled too early
    // would count 1 here.
    for (const TKey& key : itemKeys) QCOMPARE(pressed(key), 0);

    ClickScan(*window, ItemIndex(*window, QStringLiteral("<Select Directory...>")));
    QVERIFY(WaitForScan(*window));
    tree->selectionModel()->clearSelection();  // nothing to act on: the keys only reach the actions
    // The action's text goes into the failure message, because the loop would not tell otherwise
    // which key failed.
    for (const TKey& key : itemKeys) QVERIFY2(pressed(key) == 1, qPrintable(key.Action->text()));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("f"))));
    QCOMPARE(pressed({Qt::Key_Return, Qt::NoModifier, a.actOpen}), 1);
    // Qt reports the keypad's Enter as another key than Return, so actOpen has to answer to both.
    QCOMPARE(pressed({Qt::Key_Enter, Qt::KeypadModifier, a.actOpen}), 1);
    QCOMPARE(pressed({Qt::Key_F5, Qt::NoModifier, a.actScan}), 1);
    // F5 started a real scan. It has to end before the next keys are pressed, or they would act on
    // a window that is still scanning.
    QVERIFY(WaitForScan(*window));
    QCOMPARE(pressed({Qt::Key_N, Qt::ControlModifier, window.Menu().mnuNewInstance}), 1);
    // This key comes last because it closes the window, after which the tree takes no more keys.
    QCOMPARE(pressed({Qt::Key_F4, Qt::AltModifier, window.Menu().mnuExit}), 1);
    QVERIFY(!window->isVisible());
  }

  void DisplayActionsExcludeEachOther() {
    auto window = Fixture.Make();
    TMainActions& a = *window.Actions();
    QCOMPARE(a.DisplayActions().size(), 5);
    a.actDisplayKB->trigger();
    // Comparing every action with the chosen one proves both halves: KB is checked and the other
    // four are not.
    for (QAction* other : a.DisplayActions()) QCOMPARE(other->isChecked(), other == a.actDisplayKB);
    // One KB is 1024 bytes here, so 1536 / 1024 gives 1.5.
    QCOMPARE(window->FormatSize(1536), QStringLiteral("1.5 KB"));
    a.actDisplayKB->trigger();  // choosing the checked one keeps it checked
    QVERIFY(a.actDisplayKB->isChecked());
    a.actWindowsContextMenu->trigger();  // an ungrouped option switches on and off again
    QVERIFY(a.actWindowsContextMenu->isChecked());
    a.actWindowsContextMenu->trigger();
    QVERIFY(!a.actWindowsContextMenu->isChecked());
    // trigger() behaves like a click, while setChecked(false) sets the state directly. That is how
    // a state is reached which no click leads to.
    a.actDisplayKB->setChecked(false);  // as a settings file can: no unit checked means bytes
    QCOMPARE(window->FormatSize(1536), QStringLiteral("1,536"));
  }

  void MenusInOrder() {
    auto window = Fixture.Make();
    const QList<QAction*> menus = window->menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("File"));
    QCOMPARE(menus[1]->text(), QStringLiteral("Options"));
    // The entries as they read, with their keys; hidden ones are left out.
    auto entries = [](QMenu* menu) {
      QStringList list;
      for (QAction* item : menu->actions()) {
        if (!item->isVisible()) continue;
        // toString() gives the portable form by default, so the expected "Ctrl+N" does not depend
        // on the language of the desktop.
        const QString key = item->shortcut().toString();
        // Separators become "-", so their places are compared as well. An entry with a key reads
        // like "Scan F5", one without a key is its bare text.
        list << (item->isSeparator() ? QStringLiteral("-") : key.isEmpty() ? item->text() : item->text() + " " + key);
      }
      return list;
    };
    QCOMPARE(
        entries(menus[0]->menu()),
        QStringList({"Scan F5", "New Instance Ctrl+N", "-", "Open Scan... Ctrl+O", "Save Scan As... Ctrl+Shift+S",
                     "Export File List...", "Compare With Saved Scan...", "Stop Comparing", "-",
                     "Explore Folder Ctrl+E", "Terminal Here Ctrl+P", "Copy Path Ctrl+C", "-", "Delete (to Trash) Del",
                     "Delete (No undelete possible) Shift+Del", "-", "Dump MFT File", "-", "Exit Alt+F4"}));
    QCOMPARE(entries(menus[1]->menu()),
             QStringList({"Display Dynamic values", "Display Byte values", "Display KB values", "Display MB values",
                          "Display GB values", "-", "File manager context menu", "Always Run as Administrator", "-",
                          "Show Treemap F9", "Show Free Space in Treemap", "-", "Stay on one file system",
                          "Exclusions...", "-", "Sizes", "Count hard links once"}));
  }

  void ViewColumns() {
    auto window = Fixture.Make();
    // What each view shows, typed in rather than taken from the code's own column tables.
    struct TExpectedColumn {
      const char* Text;
      int Width;
      Qt::Alignment Alignment;
      // The place on screen, while the row's index in the table is the logical column. Items, for
      // example, is logical column 7 but stands at position 3, right after Size.
      int Position;
    };
    const std::vector<TExpectedColumn> tree = {
        {"Folder", 330, Qt::AlignLeft, 0},   {"Percent of Parent", 110, Qt::AlignRight, 1},
        {"Size", 100, Qt::AlignRight, 2},    {"Files", 70, Qt::AlignRight, 4},
        {"Modified", 140, Qt::AlignLeft, 6}, {"Attributes", 60, Qt::AlignLeft, 7},
        {"Folders", 70, Qt::AlignRight, 5},  {"Items", 70, Qt::AlignRight, 3},
        {"Change", 100, Qt::AlignRight, 8},  {"Size on Disk", 100, Qt::AlignRight, 9},
    };
    const std::vector<TExpectedColumn> files = {
        {"File Name", 530, Qt::AlignLeft, 0},     {"Percent of Drive", 110, Qt::AlignRight, 1},
        {"Size", 100, Qt::AlignRight, 2},         {"Modified", 140, Qt::AlignLeft, 3},
        {"Attributes", 60, Qt::AlignLeft, 4},     {"Change", 100, Qt::AlignRight, 5},
        {"Size on Disk", 100, Qt::AlignRight, 6},
    };
    // The QCOMPARE macros return from this lambda only. A failure in one view still fails the
    // test, but the lines after the call go on running.
    auto check = [](QTreeView* view, const std::vector<TExpectedColumn>& columns) {
      const QHeaderView* header = view->header();
      // This must hold before the loop, which indexes columns by section: a header with more
      // sections than the table has rows would read past its end.
      QCOMPARE(header->count(), int(columns.size()));
      for (int i = 0; i < header->count(); ++i) {
        QCOMPARE(view->model()->headerData(i, Qt::Horizontal).toString(), QString::fromLatin1(columns[i].Text));
        // Change and Size on Disk, the last two, are shown only while comparing and while the
        // sizes on disk are in use.
        QCOMPARE(header->isSectionHidden(i), i >= header->count() - 2);
        // Qt gives a hidden section the size 0, so the widths typed in for the last two columns
        // are not compared.
        if (!header->isSectionHidden(i)) QCOMPARE(header->sectionSize(i), columns[i].Width);
        QCOMPARE(header->visualIndex(i), columns[i].Position);
        const auto align = view->model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        // The mask drops the vertical part of the alignment, as the tables name only the
        // horizontal one.
        QCOMPARE(align & Qt::AlignHorizontal_Mask, columns[i].Alignment);
      }
      // Logical column 2 is Size in both views, so the largest entries come first.
      QCOMPARE(header->sortIndicatorSection(), 2);
      QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
      QVERIFY(header->sectionsMovable());
      QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
      QCOMPARE(view->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(200, 200, 200));
    };
    check(window.vst(), tree);
    check(window.vstFiles(), files);
    QStringList shown;  // left to right
    // Eight of the ten columns are visible. headerData() wants a logical index, so each place is
    // translated first: place 3 gives column 7, "Items". This checks the order as read, apart from
    // the Position numbers above.
    for (int v = 0; v < 8; ++v)
      shown << window.TreeModel()
                   ->headerData(window.vst()->header()->logicalIndex(v), Qt::Horizontal, Qt::DisplayRole)
                   .toString();
    QCOMPARE(shown, QStringList({"Folder", "Percent of Parent", "Size", "Items", "Files", "Folders", "Modified",
                                 "Attributes"}));
  }

  // What a new window shows before anything was done in it.
  void FirstLook() {
    auto window = Fixture.Make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarvelo v2.01"));
    QCOMPARE(window.Product().lblTarvelo->text(), QStringLiteral("Tarvelo v2.01"));
    QCOMPARE(window.Pages()->tabText(window.Pages()->currentIndex()), QStringLiteral("Tree View"));
    QCOMPARE(window.Scan().lblStatus->text(), QStringLiteral("Ready..."));
    QVERIFY(window.Scan().btnScan->isVisible() && !window.Scan().btnCancel->isVisible());
    window.Pages()->setCurrentWidget(window.tsFiles());
    QVERIFY(window.Search().rbMatchPath->isChecked());
    // isHidden() tells that the label itself was hidden, whereas isVisible() would also be false
    // merely because its page is not shown.
    QVERIFY(window.Search().lblTotFiles->isHidden());  // no list yet
    QCOMPARE(window.FilesModel()->rowCount(), 0);
    // The page has to be the current one, or isVisible() is false for everything on it.
    window.Pages()->setCurrentWidget(window.tsAbout());
    QVERIFY(window.About().lblTarvelo2->isVisible());
    QCOMPARE(window.About().lblTarvelo2->text(), QStringLiteral("Tarvelo v2.01"));
    // As narrow as its controls allow, which is less than an 800 pixel screen; never smaller.
    QVERIFY(window->minimumSizeHint().width() <= 800);
    // The requested size is below the limits on purpose. The window has to end up at least as wide
    // as its controls need and at least 250 high.
    window->resize(400, 100);
    QVERIFY(window->width() >= window->minimumSizeHint().width() && window->height() >= 250);
  }

  void MaxFilesEntriesUseThousandsSeparators() {
    QComboBox box;
    // The numbers are given without separators, as raw entries. "ALL" keeps its text and gets the
    // value 0; "many" is no number, so it ends up as "0" with the value 0.
    box.addItems({"ALL", "100", "1000", "10000", "100000", "many"});
    // The locale is passed in, so the expected commas do not depend on the machine's settings.
    PrepareMaxFilesEntries(&box, QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList texts;
    QList<int> values;
    for (int i = 0; i < box.count(); ++i) texts << box.itemText(i), values << box.itemData(i).toInt();
    QCOMPARE(texts, QStringList({"ALL", "100", "1,000", "10,000", "100,000", "0"}));
    QCOMPARE(values, QList<int>({0, 100, 1000, 10000, 100000, 0}));
    // 5000 is not an entry of the box. The selection ends at 1000, the entry below it, and not at
    // 10000 above.
    SelectMaxFiles(&box, 5000);
    QCOMPARE(MaxFilesValue(&box), 1000);
    auto window = Fixture.Make();
    QCOMPARE(MaxFilesValue(window.Search().cbMaxFiles), 1000);  // selected at first start
  }

  void DriveBoxEntries() {
    auto window = Fixture.Make();
    QComboBox* box = window.Scan().cbDrive;
    QCOMPARE(box->count(), 5);
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->itemText(1), QStringLiteral("[/mnt/win] Windows (NTFS, sdb2)"));
    // The value alone does not identify an entry: 0 belongs to entries 0 and 2 and also to "<MFT
    // file>" at 4. DriveItemAt() is what tells a drive from the two fixed entries.
    const QList<int> values = {0, 1, 0, 2, 0};
    for (int i = 0; i < box->count(); ++i) QCOMPARE(DriveItemValue(box, i), values[i]);
    QCOMPARE(box->itemText(3), QStringLiteral("<Select Directory...>"));
    QCOMPARE(box->itemText(4), QStringLiteral("<MFT file>"));
    QVERIFY(box->itemIcon(3).isNull() && box->itemIcon(4).isNull());
    QCOMPARE(DriveItemAt(box, 1)->MountPoint, QStringLiteral("/mnt/win"));
    // The entry for choosing a directory has no drive behind it, so the result is empty and must
    // be tested before it is used.
    QVERIFY(!DriveItemAt(box, 3));

    QComboBox empty;
    // Without drives only the two fixed entries remain, and neither is preselected, so the current
    // index is -1.
    BuildDriveBox(&empty, {});
    QCOMPARE(empty.count(), 2);
    QCOMPARE(empty.currentIndex(), -1);
  }

  void SelectingADriveClicksScan() {
    auto window = Fixture.Make();
    QSignalSpy clicks(window.Scan().btnScan, &QPushButton::clicked);
    window.Scan().cbDrive->setCurrentIndex(1);  // filled or set by code: no scan
    QCOMPARE(clicks.count(), 0);
    // QComboBox emits activated only for a choice by the user, so the test emits it itself. That
    // does not move the selection; the line above already set index 1.
    emit window.Scan().cbDrive->activated(1);  // the user's choice
    QCOMPARE(clicks.count(), 1);
  }

  void WarningPanel() {
    // The flag is set before Make(), so that the window is built with it. The second window is
    // built after it has changed back.
    Fixture.Admin = true;
    auto admin = Fixture.Make();
    admin->show();
    QVERIFY(admin.Warning().panWarning->isHidden());
    Fixture.Admin = false;
    auto window = Fixture.Make();
    window->show();
    QVERIFY(window.Warning().panWarning->isVisible());
    QVERIFY(window.Warning().lblWarning->text().startsWith("Tarvelo requires \"Administrator\" rights"));
    // Ticking the box hides the text, the icon and the box itself, but the restart button has to
    // stay reachable.
    QTest::mouseClick(window.Warning().cbDontShowWarning, Qt::LeftButton);
    QVERIFY(!window.Warning().lblWarning->isVisible());
    QVERIFY(!window.Warning().imWarning->isVisible());
    QVERIFY(!window.Warning().cbDontShowWarning->isVisible());
    QVERIFY(window.Warning().btnRestart->isVisible());
  }

  void FileManagerEntriesFollowTheOption() {
    // Everything is looked up below XDG_DATA_HOME, the base folder for a user's application
    // entries on a freedesktop system.
    const QDir data(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
    const QString launcher = data.filePath("applications/tarvelo.desktop");
    auto readLauncher = [&] {
      QFile file(launcher);
      // A launcher that is missing or cannot be opened reads as an empty string, so a contains()
      // check on it simply fails.
      return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    {
      // The block ends this window's life before the next one is made, which then starts from the
      // settings stored by this one.
      auto window = Fixture.Make();
      window->show();  // off by default: the first show writes nothing
      QVERIFY(!QFile::exists(launcher));
      window.Actions()->actWindowsContextMenu->trigger();  // on
      QVERIFY(readLauncher().contains("Exec=\"/opt/tarvelo/tarvelo\" %f"));
      QVERIFY(QFile::exists(data.filePath("nautilus/scripts/Tarvelo")));
      window.Actions()->actWindowsContextMenu->trigger();  // off
      QVERIFY(!QFile::exists(launcher) && !QFile::exists(data.filePath("nautilus/scripts/Tarvelo")));
      window.Actions()->actWindowsContextMenu->trigger();  // on again
      QVERIFY(QFile::exists(launcher));

      // A folder where a file must go: the toggle says so, and the option keeps its new state.
      window.Actions()->actWindowsContextMenu->trigger();
      // A folder with the file's name makes the write fail for every user. Taking away permissions
      // would not stop root.
      QVERIFY(QDir().mkpath(data.filePath("nemo/actions/tarvelo.nemo_action")));
      // Cleared here so that the count of 1 below belongs to the toggle that fails.
      Fixture.Messages.clear();
      window.Actions()->actWindowsContextMenu->trigger();
      QCOMPARE(Fixture.Messages.size(), 1);
      QCOMPARE(Fixture.Messages[0].Text, QStringLiteral("Failed to update file manager context menu"));
      QCOMPARE(Fixture.Messages[0].Icon, QMessageBox::Critical);
      QCOMPARE(Fixture.Messages[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
      QVERIFY(Fixture.Messages[0].Details.endsWith("tarvelo.nemo_action is a folder"));
      QVERIFY(window.Actions()->actWindowsContextMenu->isChecked());
      // The obstacle has to go before the option is switched off, so that the entries can be
      // removed without another message.
      QVERIFY(QDir(data.filePath("nemo/actions/tarvelo.nemo_action")).removeRecursively());
      window.Actions()->actWindowsContextMenu->trigger();  // off, stored at close
    }
    auto again = Fixture.Make();
    again->show();  // off in the settings: nothing written
    QVERIFY(!QFile::exists(launcher));
    again.Actions()->actWindowsContextMenu->trigger();
    QVERIFY(QFile::exists(launcher));
    // Still the one message from the blocked toggle: neither switching off nor the second window
    // added any.
    QVERIFY(Fixture.Messages.size() == 1);
  }

  void DeleteKeysEditTheSearchText() {
    auto window = Fixture.Make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TMainActions& a = *window.Actions();
    // No scan has run, so these are enabled by hand. A disabled action never triggers, and the
    // zero counts below would then prove nothing.
    for (QAction* act : {a.actDeleteRecycle, a.actDeleteNoRecycle, a.actCopyPath}) act->setEnabled(true);
    QSignalSpy recycle(a.actDeleteRecycle, &QAction::triggered);
    QSignalSpy forGood(a.actDeleteNoRecycle, &QAction::triggered);
    QSignalSpy open(a.actOpen, &QAction::triggered);
    QSignalSpy copy(a.actCopyPath, &QAction::triggered);
    QSignalSpy scan(a.actScan, &QAction::triggered);

    window.Pages()->setCurrentWidget(window.tsFiles());
    QLineEdit* edit = window.Search().edFileSearch;
    edit->setFocus();
    // The focus change may need a turn of the event loop, and keys sent earlier would not test the
    // edit's own handling.
    QTRY_VERIFY(edit->hasFocus());
    edit->setText("abcd");
    // With the cursor after "a" there is a character to its right, so plain Delete turns "abcd"
    // into "acd".
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(recycle.count() + forGood.count(), 0);
    // The limit is met by one removed character, so the test does not depend on what Shift+Delete
    // does in an edit without a selection.
    QVERIFY(edit->text().size() < 4);  // the edit handled them
    // Unlike the Delete keys, Return, Ctrl+C and F5 reach the window's actions even while the edit
    // has the focus.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_F5);
    QCOMPARE(open.count(), 1);
    QCOMPARE(copy.count(), 1);
    QCOMPARE(scan.count(), 1);

    // The same two keys with the focus in the list: now they do reach the delete actions, once
    // each.
    window.vstFiles()->setFocus();
    QTRY_VERIFY(window.vstFiles()->hasFocus());
    QTest::keyClick(window.vstFiles(), Qt::Key_Delete);
    QTest::keyClick(window.vstFiles(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(recycle.count(), 1);
    QCOMPARE(forGood.count(), 1);
  }

  void ProgressShowsGrowthAtOnceAndTheRestOnceASecond() {
    using namespace std::chrono_literals;
    TProgressThrottle throttle;
    // The times are passed in as offsets from t0, so the rule is tested to the millisecond without
    // sleeping.
    const auto t0 = TProgressThrottle::TClock::now();
    QVERIFY(throttle.Accept(5, 0, t0));
    QVERIFY(throttle.Accept(6, 5, t0));           // growing: at once
    QVERIFY(!throttle.Accept(6, 6, t0 + 500ms));  // same value within the second
    QVERIFY(!throttle.Accept(0, 6, t0 + 1s));     // lower, exactly one second later
    // The wait must be longer than a second: 1000 ms was refused above, 1001 ms passes.
    QVERIFY(throttle.Accept(0, 6, t0 + 1001ms));
    // Refused although 1.5 seconds have passed since t0. The second is counted from the last
    // accepted value at 1001 ms, which is only 499 ms ago.
    QVERIFY(!throttle.Accept(3, 6, t0 + 1500ms));

    auto window = Fixture.Make();
    // These calls run on the real clock. They follow each other directly, so the drop from 40 to
    // 10 falls within the same second and the bar stays at 40.
    window.Scanner().UpdateScanProgress(40, 0, 0);
    QCOMPARE(window.Scan().pbProgress->value(), 40);
    window.Scanner().UpdateScanProgress(10, 0, 0);  // a new scan's start within the second waits
    QCOMPARE(window.Scan().pbProgress->value(), 40);
  }

  void RestartWithoutPkexecKeepsTheWindowAndSaysWhy() {
    // With an empty folder as the whole PATH, pkexec cannot be found even where it is installed.
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    auto window = Fixture.Make();
    window->show();
    Fixture.Errors.clear();
    window.Warning().btnRestart->click();
    // Put back before the checks, because a failing check leaves the slot at once and would skip
    // this line.
    qputenv("PATH", path);
    QTRY_COMPARE(Fixture.Errors.size(), 1);
    QVERIFY(Fixture.Errors[0].contains("pkexec"));
    QVERIFY(window->isVisible());

    // Turning "Always Run as Administrator" on without rights asks for the restart too;
    // turning it off does nothing else.
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    window.Actions()->actRunAsAdmin->trigger();
    QVERIFY(window.Actions()->actRunAsAdmin->isChecked());
    window.Actions()->actRunAsAdmin->trigger();
    QVERIFY(!window.Actions()->actRunAsAdmin->isChecked());
    qputenv("PATH", path);
    // Two in all: one from the button and one from turning the option on. A third would mean that
    // turning it off asked too.
    QTRY_COMPARE(Fixture.Errors.size(), 2);
    QVERIFY(window->isVisible());
  }

  void LinkLabelsUnderlineWhileHovered() {
    auto window = Fixture.Make();
    TLinkLabel* link = window.Product().lblWebSite;
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    // The events are made by hand, so the result does not depend on where the mouse pointer really
    // is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(link, &enter);
    QVERIFY(link->font().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    QVERIFY(!link->font().underline());
  }

  void LongStatusTextsAreCutAndShownWhole() {
    auto window = Fixture.Make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TElidedLabel* status = window.Scan().lblStatus;
    // Sends the tooltip request straight to the label instead of waiting for the hover delay. An
    // empty result means that no tip is shown.
    const auto tipAfterHover = [&] {
      QToolTip::hideText();
      QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), status->mapToGlobal(QPoint(5, 5)));
      QCoreApplication::sendEvent(status, &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    status->setText(QStringLiteral("Scan complete in 1.00 seconds"));
    QVERIFY(!status->IsElided());
    QCOMPARE(tipAfterHover(), QString());
    // Eighty x's make the text too long for the label, while " end" lies in the part that is cut
    // off, so the tip has to bring it back.
    const QString error = QStringLiteral("Error: ") + QString(80, QLatin1Char('x')) + QStringLiteral(" end");
    status->setText(error);
    QVERIFY(status->IsElided());
    // text() must still return the whole string; only the drawing is shortened.
    QCOMPARE(status->text(), error);
    QCOMPARE(tipAfterHover(), error);
  }

  // A first start on a fresh account: no password prompt, no files in the user's data folder;
  // both stay what the user turns on.
  void FirstStartAsksForNoRightsAndWritesNothing() {
    QTemporaryDir home;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME"), savedPath = qgetenv("PATH");
    // A failing check returns from the slot early. The guard restores both variables on that way
    // out too, so later tests do not inherit them.
    const auto restore = qScopeGuard([&] {
      qputenv("XDG_DATA_HOME", savedData);
      qputenv("PATH", savedPath);
    });
    // The test itself never creates this folder, so whatever is found in it at the end was written
    // by the program.
    const QString data = home.filePath(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    // A pkexec that only notes that it was asked.
    const QString asked = home.filePath(QStringLiteral("pkexec-asked"));
    QDir().mkpath(home.filePath(QStringLiteral("bin")));
    QFile stub(home.filePath(QStringLiteral("bin/pkexec")));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\n: > '" + QFile::encodeName(asked) + "'\n");
    stub.close();
    // Without the execute permission the search through PATH would pass over the stub.
    stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    // The stub's folder comes first, so it is found before a pkexec installed on the system.
    qputenv("PATH", QFile::encodeName(home.filePath(QStringLiteral("bin"))) + ":/usr/bin:/bin");

    // A fixture of its own, so the start is decided without the settings that earlier tests
    // stored.
    TWindowFixture fresh;
    Fixture.Admin = false;
    const TCmdLine cmd(QStringList{QStringLiteral("/opt/tarvelo/tarvelo")});
    // The restart callback is the real one, so a start that asks for rights would run the stub and
    // leave its mark.
    auto start = [&] {
      return DecideStartUp(
          cmd, fresh.IniFileName(), [](bool) { return false; },
          [&](const QString& path) { return RestartElevated(cmd, path); });
    };
    QCOMPARE(start(), TStartUp::OpenWindow);
    {
      auto window = fresh.Make();
      window->show();
      QVERIFY(!window.Actions()->actRunAsAdmin->isChecked());
      QVERIFY(!window.Actions()->actWindowsContextMenu->isChecked());
      QVERIFY(window.Warning().panWarning->isVisible());  // the way to the rights stays
      window->close();
    }
    QCOMPARE(start(), TStartUp::OpenWindow);  // the file it wrote keeps it so
    // Nothing signals that a process was not started. The pause gives a wrongly started stub time
    // to leave its mark before the check.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(asked));
    QVERIFY(QDir(data).isEmpty() || !QDir(data).exists());
  }

  // New Instance hands the window's place to the new process, whose window opens a step
  // right of and below it (back to the corner when that would leave the screen).
  void NewInstanceOpensBesideThisWindow() {
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("record"));
    // A script in place of the program: its path becomes the command line's first entry below, so
    // New Instance starts it.
    QFile program(folder.filePath(QStringLiteral("tarvelo")));  // notes its arguments
    QVERIFY(program.open(QIODevice::WriteOnly));
    // Each argument is written with a "|" after it. The text goes to a .part file that is then
    // renamed, so once the record exists it is complete and the wait below cannot read half of it.
    program.write("#!/bin/sh\nprintf '%s|' \"$@\" > '" + QFile::encodeName(record) +
                  ".part'\n"
                  "mv '" +
                  QFile::encodeName(record) + ".part' '" + QFile::encodeName(record) + "'\n");
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    TStartupContext context = Fixture.Context();
    context.CmdLine = TCmdLine(QStringList{program.fileName()});
    auto window = Fixture.Make(context);
    window->show();
    window->move(10, 20);
    // A window manager may move the window later than the call, and the position has to be settled
    // before it is handed on.
    QTRY_COMPARE(window->pos(), QPoint(10, 20));
    window.Menu().mnuNewInstance->trigger();
    QTRY_VERIFY(QFile::exists(record));
    QFile got(record);
    QVERIFY(got.open(QIODevice::ReadOnly));
    const QString cascade = QStringLiteral("--cascade-from=10,20");
    // The whole record has to be "--cascade-from=10,20|". Another argument would add text after
    // the bar.
    QCOMPARE(QString::fromUtf8(got.readAll()), cascade + QLatin1Char('|'));  // nothing else

    // The new window takes its place by the cascade rule, whatever its size on this screen.
    const QRect area = window->screen()->availableGeometry();
    // The first point leaves room for the step. The second lies 10 pixels inside the bottom right
    // corner, so the rule has to handle a step that would leave the screen.
    for (const QPoint from : {QPoint(10, 20), area.bottomRight() - QPoint(10, 10)}) {
      auto second = Fixture.Make(QStringList{QStringLiteral("--cascade-from=%1,%2").arg(from.x()).arg(from.y())});
      second->show();
      QCOMPARE(second->pos(), CascadePosition(from, second->frameGeometry().size(), area));
      // Guards the comparison above, which would also pass if the rule just returned the point it
      // was given.
      QVERIFY(second->pos() != from);
    }
  }

  void DriveBoxFollowsTheMountTable() {
    if (::geteuid() != 0) QSKIP("mounting a tmpfs needs root");
    TStartupContext context = Fixture.Context();
    context.Drives = ListLogicalDrives();
    // Both the first list and later readings come from the real system, as a mount made by this
    // test would not show up in a fixed list.
    context.ReadDrives = ListLogicalDrives;
    auto window = Fixture.Make(context);
    window->show();
    QComboBox* box = window.Scan().cbDrive;
    QTemporaryDir folder;
    const QString point = folder.filePath(QStringLiteral("later"));
    QVERIFY(QDir().mkpath(point));
    const QByteArray pointBytes = QFile::encodeName(point);
    // Declared after folder, so it runs before the folder is deleted, also when a check fails
    // while the tmpfs is mounted. MNT_DETACH works on a busy mount too. The result is ignored,
    // since the point is normally unmounted by then.
    auto mounted = qScopeGuard([&] { ::umount2(pointBytes.constData(), MNT_DETACH); });
    // Names the selection by mount point, or by text for the fixed entries. The index would not
    // do, since it can shift when an entry is added or removed.
    auto chosen = [&] {
      const std::optional<TDriveItem> drive = DriveItemAt(box, box->currentIndex());
      return drive ? drive->MountPoint : box->currentText();
    };

    // Mounted after the start: offered, the chosen entry stays chosen; gone again after
    // the unmount.
    const QString before = chosen();
    QCOMPARE(DriveItemForPath(box, point), -1);
    QCOMPARE(::mount("tmpfs", pointBytes.constData(), "tmpfs", 0, "size=1m"), 0);
    // The box learns of the mount by itself some time after the call, so the entry is waited for.
    QTRY_VERIFY(DriveItemForPath(box, point) >= 0);
    QCOMPARE(chosen(), before);
    QCOMPARE(DriveItemAt(box, DriveItemForPath(box, point))->FileSystem, QStringLiteral("tmpfs"));
    QCOMPARE(::umount(pointBytes.constData()), 0);
    QTRY_COMPARE(DriveItemForPath(box, point), -1);
    QCOMPARE(chosen(), before);

    // "<MFT file>" stays chosen too; a chosen drive that goes leaves the first drive chosen.
    box->setCurrentIndex(box->findText(QStringLiteral("<MFT file>")));
    QCOMPARE(::mount("tmpfs", pointBytes.constData(), "tmpfs", 0, "size=1m"), 0);
    QTRY_VERIFY(DriveItemForPath(box, point) >= 0);
    QCOMPARE(box->currentText(), QStringLiteral("<MFT file>"));
    // Now the drive that is about to vanish is the chosen one, so the selection cannot simply be
    // kept.
    box->setCurrentIndex(DriveItemForPath(box, point));
    QCOMPARE(::umount(pointBytes.constData()), 0);
    QTRY_COMPARE(DriveItemForPath(box, point), -1);
    QCOMPARE(box->currentIndex(), 0);
    // The label must follow the new selection too: for a first drive mounted at / it reads "[/]".
    QCOMPARE(window.Scan().lblDrive->text(), QLatin1Char('[') + DriveItemAt(box, 0)->MountPoint + QLatin1Char(']'));
  }

  // An NTFS drive read by listing because its device could not be read: the status says so.
  void ListedNtfsDriveSaysWhy() {
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("mnt/sub"))));
    // Nothing exists at this path, so opening it fails with the system's "No such file or
    // directory", which the status has to pass on.
    const QString device = folder.filePath(QStringLiteral("no-such-device"));
    TStartupContext context = Fixture.Context();
    // The mount point is an ordinary folder presented as an NTFS drive with the MFT value. The
    // device fails to open, but the folder can still be listed.
    context.Drives = {{folder.filePath(QStringLiteral("mnt")), device, QStringLiteral("NTFS"),
                       QStringLiteral("Windows"), TDriveKind::dkFixed, DriveValueMft}};
    Fixture.Admin = false;
    auto window = Fixture.Make(context);
    window->show();
    emit window.Scan().cbDrive->activated(0);
    QTRY_VERIFY(window.Scanner().Ready() && !window.Scanner().ScanRunning());
    const QString status = window.Scan().lblStatus->text();
    // The seconds in the middle differ from run to run, so only the beginning and the end are
    // compared.
    QVERIFY2(status.startsWith(QStringLiteral("Scan complete in ")), qPrintable(status));
    QVERIFY2(status.endsWith(QStringLiteral("; read by listing folders: %1 could not be opened: No such file or "
                                            "directory (Restart as Administrator reads its MFT)")
                                 .arg(device)),
             qPrintable(status));
  }

  // The web links lead only to an address that was set, when building or in the settings.
  void WebLinksOnlyWithAnAddress() {
    // A separate fixture, because the settings written below must not reach windows of other
    // tests.
    TWindowFixture f;
    {
      auto window = f.Make();
      window->show();
      // The expectation follows the built-in address, so the test holds for builds with and
      // without one.
      QCOMPARE(window.Product().lblWebSite->isVisible(), !DefaultMakerWebSite.isEmpty());
      // The About page is not the current one, so isVisible() would be false in any case.
      // isVisibleTo() tells whether the label would show once its page does.
      QCOMPARE(window.About().lblAboutWebSite->isVisibleTo(window.tsAbout()), !DefaultMakerWebSite.isEmpty());
      QCOMPARE(window.About().OtherSoftware->isVisibleTo(window.tsAbout()), !DefaultMakerWebSite.isEmpty());
      QCOMPARE(window.Product().btnDonate->isVisible(), !DefaultDonationWebSite.isEmpty());
      QCOMPARE(window.About().lblDonateNote->isVisibleTo(window.tsAbout()), !DefaultDonationWebSite.isEmpty());
    }
    // Written after the first window is gone, as a window stores its settings when it closes. The
    // empty donation entry has to hide the button even if an address was built in.
    f.WriteIni("[frmTarveloMain]\nMakerWebSite=https://example.org/tarvelo\nDonationWebSite=\n");
    auto window = f.Make();
    window->show();
    QVERIFY(window.Product().lblWebSite->isVisible());
    // The label shows only the host, without the scheme and the path.
    QCOMPARE(window.Product().lblWebSite->text(), QStringLiteral("example.org"));
    QVERIFY(window.About().lblAboutWebSite->isVisibleTo(window.tsAbout()));
    QVERIFY(window.About().OtherSoftware->isVisibleTo(window.tsAbout()));
    QVERIFY(!window.Product().btnDonate->isVisible());
    QVERIFY(!window.About().lblDonateNote->isVisibleTo(window.tsAbout()));
  }

  void SearchBoxHasAnAccessibleName() {
    auto window = Fixture.Make();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window.Search().edFileSearch);
    // The query gives null when the widget has no accessible interface, so this comes before the
    // name is read.
    QVERIFY(box);
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Search"));
  }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it, as on the next line. Without that the meta-object code would be missing when linking.
TARVELO_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
