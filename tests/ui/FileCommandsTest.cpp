// "Save File List" and "Dump MFT File" as the user meets them: the files they write or leave
// alone, the progress, the status line and the messages.
#include "DriveCombo.h"
#include "RecordBuilder.h"
#include "TableBuilder.h"
#include "Upcase.h"
#include "WindowFixture.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <thread>

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY returns from this helper only: the failure is recorded, but the calling test
// goes on. The bytes are flushed when the QFile goes out of scope, so they can be read back once
// this returns.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

std::unique_ptr<TNTFS_FILES> Scanned(const QString& dump) {
  auto engine = TNTFS_FILES::CreateForFile(dump.toStdString());
  engine->Scan();
  return engine;
}

// The names in a folder that look like a safe writer's temporary files.
QStringList TemporaryFiles(const QString& folder) {
  // Names that start with a dot count as hidden, so without QDir::Hidden this list would stay
  // empty whatever was left behind.
  return QDir(folder).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

const QString ImagePath = QStringLiteral(TARVELO_NTFS_FIXTURES_DIR "/basic.img");

}  // namespace

// The tests share one fixture, and so its folder and its list of recorded message boxes. Only
// files.txt and the messages are reset between tests, so each dump test uses a target name of its
// own.
class FileCommandsTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;

  QString FilesTxt() const { return Fixture.Folder.filePath(QStringLiteral("files.txt")); }

  // A window whose only drive is the fixture image as an NTFS drive readable raw; the save
  // dialog answers target.
  TTestWindow DumpWindow(const QString& image, const QString& target, bool rights = true) {
    TStartupContext context = Fixture.Context();
    context.Drives = {{"/mnt/win", image, "NTFS", "Windows", TDriveKind::dkFixed, DriveValueMft},
                      {"/", "/dev/nvme0n1p2", "ext4", "Local Disk", TDriveKind::dkFixed, DriveValueEnumerate}};
    // Both answers are captured by value, because the window calls them after this function has
    // returned.
    context.Scan.CanDumpVolume = [rights](const TDriveItem&) { return rights; };
    context.Scan.SaveDumpFile = [target](QWidget*) { return target; };
    auto window = Fixture.Make(std::move(context));
    window.Scan().cbDrive->setCurrentIndex(0);
    return window;
  }

private slots:
  void init() {
    Fixture.Messages.clear();
    // A list left by an earlier test would defeat the check that saving without results writes
    // nothing.
    QFile::remove(FilesTxt());
  }

  void SaveFileListWritesWhatTheExportWrites() {
    const QString dump = QString::fromStdString(OddNamesDump().string());
    auto window = Fixture.Make();
    window.Menu().mnuSaveFileList->trigger();  // no results yet: nothing
    QVERIFY(!QFile::exists(FilesTxt()) && Fixture.Messages.isEmpty());

    LoadResults(*window, Scanned(dump));
    // Taken before the first save, to compare with the engine's entries after both saves.
    const TEntryList order = window.Scanner().Engine()->Entries;
    QProcess cli;
    cli.start(QStringLiteral(TARVELO_CLI), {QStringLiteral("export"), dump});
    QVERIFY(cli.waitForFinished(20000));
    const QByteArray expected = cli.readAllStandardOutput();
    // Guards the comparison below: if the tool printed nothing, the empty output would equal a
    // files.txt that was never written.
    QVERIFY(expected.startsWith("               5                5            0 2 C:\\\r\n"));
    for (int run = 0; run < 2; ++run) {  // the second replaces the first
      window.Menu().mnuSaveFileList->trigger();
      QCOMPARE(ReadAll(FilesTxt()), expected);
      QCOMPARE(Fixture.Messages.size(), run + 1);
      QCOMPARE(Fixture.Messages.last().Text, QStringLiteral("files.txt created"));
      QCOMPARE(Fixture.Messages.last().Buttons, QMessageBox::Ok);
    }
    QVERIFY(window.Scanner().Engine()->Entries == order);  // the table keeps its own order
  }

  void SaveFileListProgressAndAFailedWrite() {
    TTable t;
    TFileEntry* root = t.Root();
    // 2499 files and the root make 2500 entries. The expected progress fits one step per 1000 of
    // them: 0, then 1000 / 2500 = 40 %, then 2000 / 2500 = 80 %.
    for (int i = 1; i < 2500; ++i) t.File(root, QString::asprintf("file %04d", i).toStdU16String(), i);
    auto window = Fixture.Make();
    LoadResults(*window, t.Release());
    // The bar signals only real changes, so it starts away from 0 to make the first step to 0
    // count. The spy is attached afterwards and does not see this call.
    window.Scan().pbProgress->setValue(100);
    QSignalSpy progress(window.Scan().pbProgress, &QProgressBar::valueChanged);
    window.Menu().mnuSaveFileList->trigger();
    QCOMPARE(progress.size(), 3);
    QCOMPARE((QList<int>{progress[0][0].toInt(), progress[1][0].toInt(), progress[2][0].toInt()}),
             (QList<int>{0, 40, 80}));

    // A write that fails on the way (the file size limit, without its signal) keeps the old list.
    const QByteArray old = ReadAll(FilesTxt());
    // The list has to be well over the 50000 bytes allowed below, so that the second save breaks
    // off part way.
    QVERIFY(old.size() > 100000);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // By default this signal ends the process. Once ignored, the write past the limit fails with
    // EFBIG instead, which the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 50000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    window.Menu().mnuSaveFileList->trigger();
    // The limit and the handler are restored before the checks, since a failing check leaves the
    // function at once and later tests would inherit them.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(Fixture.Messages.size(), 2);
    QCOMPARE(Fixture.Messages.last().Icon, QMessageBox::Critical);
    QVERIFY2(Fixture.Messages.last().Text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(Fixture.Messages.last().Text));
    QCOMPARE(ReadAll(FilesTxt()), old);
    QCOMPARE(TemporaryFiles(Fixture.Folder.path()), QStringList());
  }

  void DumpCopiesTheMftAndKeepsTheCaseTable() {
    const QString target = Fixture.Folder.filePath(QStringLiteral("basic.MFT"));
    auto window = DumpWindow(ImagePath, target);
    // A copy of the global table, one entry for each 16-bit character, to prove at the end that
    // the dump left it unchanged.
    std::vector<char16_t> caseTable(UpcaseTable, UpcaseTable + 65536);
    window.Menu().mnuDumpMftFile->trigger();
    // The checks up to the QTRY_COMPARE run without returning to the event loop, so they see the
    // window as the trigger left it, with the dump under way.
    QCOMPARE(window.Scan().lblStatus->text(), QStringLiteral("Dumping MFT file, please wait..."));
    QVERIFY(!window.Menu().mnuDumpMftFile->isEnabled());
    QVERIFY(!window.Scan().cbDrive->isEnabled() && !window.Actions()->actScan->isEnabled());
    // isHidden tells whether the button itself was hidden, even if its window is not on screen.
    QVERIFY(!window.Scan().btnCancel->isHidden() && window.Scan().btnScan->isHidden());
    QTRY_COMPARE(window.Scan().lblStatus->text(), QStringLiteral("MFT data dump complete."));
    QCOMPARE(ReadAll(target), ReadAll(QStringLiteral(TARVELO_NTFS_FIXTURES_DIR "/basic.mft")));
    QCOMPARE(Fixture.Messages.size(), 1);
    QCOMPARE(Fixture.Messages[0].Icon, QMessageBox::Information);
    QCOMPARE(Fixture.Messages[0].Text, QStringLiteral("MFT data dumped to file ") + target);
    QVERIFY(std::equal(caseTable.begin(), caseTable.end(), UpcaseTable));
    QCOMPARE(window.Scan().pbProgress->value(), 100);
    QVERIFY(window.Menu().mnuDumpMftFile->isEnabled() && window.Scan().cbDrive->isEnabled());
    QVERIFY(window.Scan().btnCancel->isHidden() && !window.Scan().btnScan->isHidden());
  }

  void DumpRefusedWithoutRightsOrNtfsOrATarget() {
    const QString target = Fixture.Folder.filePath(QStringLiteral("refused.MFT"));
    struct TCase {
      const char* Name;
      bool Rights;
      int Item;  // 0 the NTFS drive, 1 an ext4 one, 2 "<Select Directory...>"
      QString Dialog;
      QString Warning;
    };
    // An empty Warning means that no message box may appear: cancelling the dialog, which answers
    // with an empty path, is not an error.
    const TCase cases[] = {
        {"no rights", false, 0, target, "Please restart Tarvelo as Administrator to dump the MFT file"},
        {"not NTFS", true, 1, target, "Please select an NTFS formatted drive."},
        {"not a drive", true, 2, target, "Please select an NTFS formatted drive."},
        {"dialog cancelled", true, 0, QString(), QString()},
    };
    for (const TCase& c : cases) {
      Fixture.Messages.clear();
      // Set before DumpWindow, which takes its context from the fixture.
      Fixture.Admin = c.Rights;
      auto window = DumpWindow(ImagePath, c.Dialog, c.Rights);
      window.Scan().cbDrive->setCurrentIndex(c.Item);
      window.Menu().mnuDumpMftFile->trigger();
      // Gives a dump that was started by mistake time to create the target or change the status.
      QTest::qWait(20);
      QVERIFY2(!QFile::exists(target), c.Name);
      QCOMPARE(window.Scan().lblStatus->text(), QStringLiteral("Ready..."));
      QCOMPARE(Fixture.Messages.size(), c.Warning.isEmpty() ? 0 : 1);
      if (!c.Warning.isEmpty()) {
        QCOMPARE(Fixture.Messages[0].Text, c.Warning);
        QCOMPARE(Fixture.Messages[0].Icon, QMessageBox::Warning);
      }
    }
    Fixture.Admin = false;
  }

  void DumpOfACutImageOrCancelledLeavesTheTarget() {
    const QString target = Fixture.Folder.filePath(QStringLiteral("kept.MFT"));
    WriteAll(target, "an older dump");
    // The image cut after its first megabyte: $MFT's runs lie beyond its end.
    const QString cut = Fixture.Folder.filePath(QStringLiteral("cut.img"));
    QVERIFY(QFile::copy(ImagePath, cut));
    QVERIFY(QFile::resize(cut, 1 << 20));
    {
      auto window = DumpWindow(cut, target);
      window.Menu().mnuDumpMftFile->trigger();
      QTRY_VERIFY(window.Scan().lblStatus->text().startsWith(QStringLiteral("Error: ")));
      QCOMPARE(Fixture.Messages.size(), 1);
      QCOMPARE(Fixture.Messages[0].Icon, QMessageBox::Critical);
      // The status line and the message box must give the same reason, the status with "Error: "
      // in front.
      QCOMPARE(QStringLiteral("Error: ") + Fixture.Messages[0].Text, window.Scan().lblStatus->text());
      QCOMPARE(ReadAll(target), QByteArray("an older dump"));
    }
    Fixture.Messages.clear();
    auto window = DumpWindow(ImagePath, target);
    // Shared by the dump's thread, which runs the hook, and the test's: held reports that the dump
    // has reached the hook, release lets it go on.
    std::atomic<bool> held{false}, release{false};
    window.SetDumpProgressHook([&](uint64_t) {
      held = true;
      // The wait ends after 60000 sleeps of 1 ms, about a minute, so a test that fails before
      // releasing does not hang for good.
      for (int ms = 0; ms < 60000 && !release; ++ms) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    window.Menu().mnuDumpMftFile->trigger();
    QTRY_VERIFY(held.load());
    // Cancel is clicked while the dump is held and only then is it released, so it cannot finish
    // before the request arrives.
    window.Scan().btnCancel->click();
    release = true;
    QTRY_COMPARE(window.Scan().lblStatus->text(), QStringLiteral("MFT data dump canceled."));
    QVERIFY(Fixture.Messages.isEmpty());
    QCOMPARE(ReadAll(target), QByteArray("an older dump"));
    // The cancelled dump must remove its partial file as well as spare the old one.
    QCOMPARE(TemporaryFiles(Fixture.Folder.path()), QStringList());
    QVERIFY(window.Menu().mnuDumpMftFile->isEnabled());
  }
};

QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
