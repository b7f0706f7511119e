// Options > Stay on one file system and Options > Exclusions... through the real window: both
// are kept in the settings file, a rescan takes them, and what they leave out is marked.
#include "ExclusionsDialog.h"
#include "ScanFixture.h"
#include "TreeRows.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace tarvelo;

namespace {

QAction* OptionAction(const TTestWindow& window, const char* name) {
  for (QAction* item : window.Menu().mnuOptions->actions())
    if (item->objectName() == QLatin1String(name)) return item;
  return nullptr;
}

// Options > Exclusions..., the text typed in as a user does, OK.
void EditExclusions(const TTestWindow& window, const QStringList& lines) {
  OptionAction(window, "mnuExclusions")->trigger();
  auto* dialog = window.get()->findChild<TExclusionsDialog*>(QStringLiteral("dlgExclusions"));
  QVERIFY(dialog && dialog->isVisible());
  auto* edit = dialog->findChild<QPlainTextEdit*>(QStringLiteral("edtExclusions"));
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  for (const QString& line : lines) {
    QTest::keyClicks(edit, line);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([&] { return !window.get()->findChild<TExclusionsDialog*>(); }));
}

}  // namespace

class ScanChoicesTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;
  QTemporaryDir Work;

private slots:
  void ChoicesAreKeptAndARescanTakesThem() {
    const QString tree = Work.filePath(QStringLiteral("tree"));
    MakeFile(tree, QStringLiteral("keep.txt"), 100);
    MakeFile(tree, QStringLiteral("old.TMP"), 1000);
    MakeFile(tree, QStringLiteral("cache/blob"), 10000);
    const QString mount = tree + QStringLiteral("/mnt");
    QDir().mkpath(mount);
    // As root, a tmpfs in the tree, in a mount namespace of this process's own (as unshare -m):
    // no other process sees it, and it ends with this one.
    const bool mounted = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                         ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         ::mount("tarvelo-test", PathBytes(mount).c_str(), "tmpfs", 0, "size=1m") == 0;
    if (mounted) MakeFile(mount, QStringLiteral("inside"), 7);
    struct TUnmount {
      bool Mounted;
      QString Point;
      ~TUnmount() {
        if (Mounted) ::umount2(PathBytes(Point).c_str(), MNT_DETACH);
      }
    } unmount{mounted, mount};

    {
      auto window = Fixture.Make();
      window->show();
      QAction* stay = OptionAction(window, "actStayOnFileSystem");
      QVERIFY(stay && stay->isCheckable());
      QVERIFY(!stay->isChecked());  // every mount is entered unless asked
      stay->trigger();
      EditExclusions(window, {QStringLiteral("*.tmp"), QStringLiteral("  "), QStringLiteral("cache")});
      window->close();
    }
    const QString ini = Fixture.ReadIni();
    QVERIFY2(ini.contains(QStringLiteral("actStayOnFileSystem_Checked=TRUE")), qPrintable(ini));
    QVERIFY2(ini.contains(QStringLiteral("[Exclusions]\n1=*.tmp\n2=cache")), qPrintable(ini));

    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [tree](QWidget*, const QString&) { return tree; };
    auto window = Fixture.Make(context);
    window->show();
    QVERIFY(OptionAction(window, "actStayOnFileSystem")->isChecked());
    ClickScan(*window, FolderItemIndex(window.Scan().cbDrive));
    QVERIFY(WaitForScan(*window));
    TTreeModel* model = window.TreeModel();
    const uint32_t cache = ChildNamed(window, QStringLiteral("cache"));
    QVERIFY(cache != TFolderModel::NoNode);
    QCOMPARE(model->MarkOf(cache), TFolderMark::Excluded);
    QCOMPARE(model->MarkText(cache), QStringLiteral("excluded"));
    QCOMPARE(model->Nodes().Entry(0)->TotalSize(), 100ull);
    QVERIFY2(window.Scan().lblStatus->text().endsWith(QStringLiteral("2 items excluded")) ||
                 window.Scan().lblStatus->text().endsWith(
                     QStringLiteral("1 folder on another file system not read, 2 items excluded")),
             qPrintable(window.Scan().lblStatus->text()));
    if (mounted) {
      const uint32_t mnt = ChildNamed(window, QStringLiteral("mnt"));
      QCOMPARE(model->MarkOf(mnt), TFolderMark::OtherFileSystem);
      QCOMPARE(model->MarkText(mnt), QStringLiteral("another file system (tmpfs), not read"));
    }

    // Nothing excluded, every mount entered: Scan (F5) scans the folder again with that.
    EditExclusions(window, {});
    if (QTest::currentTestFailed()) return;
    OptionAction(window, "actStayOnFileSystem")->trigger();
    window.Actions()->actScan->trigger();
    QVERIFY(WaitForScan(*window));
    QCOMPARE(model->MarkOf(ChildNamed(window, QStringLiteral("cache"))), TFolderMark::None);
    QCOMPARE(model->Nodes().Entry(0)->TotalSize(), mounted ? 11107ull : 11100ull);
    window->close();
    window.reset();  // the file is written when the window goes
    const QString after = Fixture.ReadIni();
    QVERIFY2(after.contains(QStringLiteral("actStayOnFileSystem_Checked=FALSE")), qPrintable(after));
    QVERIFY2(!after.contains(QStringLiteral("=cache")), qPrintable(after));
  }
};

QTEST_MAIN(ScanChoicesTest)
#include "ScanChoicesTest.moc"
