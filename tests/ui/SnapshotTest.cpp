// The File menu's snapshot commands as the user meets them: a folder scanned in the window, saved
// with "Save Scan As..." and opened again with "Open Scan..." gives the same tree, sizes, times
// and attributes; "Export File List..." writes the file view's rows.
#include "ScanFixture.h"
#include "TestHome.h"

#include <QDateTime>
#include <map>
#include <tuple>

using namespace tarvelo;

namespace {

// Every entry below the root by its path from the root: kind, total, files, whole-second time
// and the attribute bits an ncdu export carries (folder, reparse point).
using TEntryFacts = std::map<QString, std::tuple<bool, uint64_t, uint32_t, qint64, uint32_t>>;

TEntryFacts Facts(const TNTFS_FILES& engine) {
  TEntryFacts facts;
  const TFileEntry* root = nullptr;
  for (const TFileEntry* e : engine.Entries)
    if (!e->Parent) root = e;
  const QString rootPath = QString::fromStdU16String(engine.FullPath(root));
  for (const TFileEntry* e : engine.Entries) {
    const QString path = QString::fromStdU16String(engine.FullPath(e)).mid(rootPath.size());
    const qint64 seconds = qint64((e->Modified - 25569.0) * 86400.0 + 0.5);  // days since 1899-12-30
    // A folder scan's root entry has no attribute bits of its own; an import marks it a folder.
    const uint32_t attributes = e == root ? 0 : e->Attributes & 0x410u;
    facts[path] = {e->IsFolder(), e->TotalSize(), e->TotalFiles(), e->IsFolder() ? 0 : seconds, attributes};
  }
  return facts;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class SnapshotTest : public QObject {
  Q_OBJECT
  TWindowFixture Fixture;

  QString Tree() const { return Fixture.Folder.filePath(QStringLiteral("data")); }

  // The tree: files of known sizes at whole seconds, a name with a comma and quotes.
  void MakeTree() const {
    MakeFile(Tree(), QStringLiteral("docs/report.txt"), 1234);
    MakeFile(Tree(), QStringLiteral("docs/old/draft, \"v2\".txt"), 99);
    MakeFile(Tree(), QStringLiteral("video.mkv"), 5'000'000);
    MakeFile(Tree(), QStringLiteral(".hidden"), 7);
    QDir().mkpath(Tree() + QStringLiteral("/empty"));
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (const char* name : {"docs/report.txt", "docs/old/draft, \"v2\".txt", "video.mkv", ".hidden"}) {
      QFile file(Tree() + QLatin1Char('/') + QString::fromUtf8(name));
      file.open(QIODevice::ReadWrite);
      file.setFileTime(when, QFileDevice::FileModificationTime);
    }
  }

private slots:
  void SaveScanAsThenOpenScanGivesTheSameTree() {
    MakeTree();
    const QString saved = Fixture.Folder.filePath(QStringLiteral("snapshot.json"));
    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [this](QWidget*, const QString&) { return Tree(); };
    context.Scan.OpenDumpFile = [saved](QWidget*) { return saved; };
    auto window = Fixture.Make(std::move(context));
    window->show();
    ClickScan(window, ItemIndex(window, QStringLiteral("<Select Directory...>")));
    QVERIFY(WaitForScan(window));
    QVERIFY(window.Scanner().Ready());
    const TEntryFacts scanned = Facts(*window.Scanner().Engine());

    QString proposed;
    window.Snapshots().SaveDialog = [&](QWidget*, const QString& name, const QStringList&) {
      proposed = name;
      return saved;
    };
    window.Menu().mnuSaveScanAs->trigger();
    QCOMPARE(proposed, QStringLiteral("data-") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".json"));
    QVERIFY(ReadAll(saved).startsWith("[1,"));
    QCOMPARE(window.Scan().pbProgress->value(), 100);
    QVERIFY(QDir(Fixture.Folder.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Hidden | QDir::Files).isEmpty());

    window.Menu().mnuOpenScan->trigger();
    QVERIFY(WaitForScan(window));
    QVERIFY(window.Scanner().Ready());
    QCOMPARE(window.Scanner().Engine()->Kind(), TSourceKind::Ncdu);
    QCOMPARE(window.Scan().cbDrive->currentText(), QStringLiteral("<MFT file>"));
    const TEntryFacts opened = Facts(*window.Scanner().Engine());
    for (const auto& [path, facts] : scanned) {
      const auto other = opened.find(path);
      QVERIFY2(other != opened.end(), qPrintable(path));
      const auto text = [](const auto& f) {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(std::get<0>(f))
            .arg(std::get<1>(f))
            .arg(std::get<2>(f))
            .arg(std::get<3>(f))
            .arg(std::get<4>(f));
      };
      QVERIFY2(other->second == facts, qPrintable(path + QStringLiteral(": ") + text(other->second) +
                                                  QStringLiteral(" instead of ") + text(facts)));
    }
    QCOMPARE(opened.size(), scanned.size());
    QVERIFY(Fixture.Messages.isEmpty());
  }

  void ExportFileListWritesTheFileViewRows() {
    MakeTree();
    TStartupContext context = Fixture.Context();
    context.Scan.PickFolder = [this](QWidget*, const QString&) { return Tree(); };
    auto window = Fixture.Make(std::move(context));
    window->show();
    ClickScan(window, ItemIndex(window, QStringLiteral("<Select Directory...>")));
    QVERIFY(WaitForScan(window));
    window.Pages()->setCurrentWidget(window.tsFiles());
    QVERIFY(QTest::qWaitFor([&] { return window.FilesModel()->rowCount() == 4; }, 10000));

    for (const char* suffix : {"csv", "tsv"}) {
      const QString target = Fixture.Folder.filePath(QStringLiteral("list.") + QLatin1String(suffix));
      window.Snapshots().SaveDialog = [target](QWidget*, const QString&, const QStringList&) { return target; };
      window.Menu().mnuExportFileList->trigger();
      const QList<QByteArray> lines = ReadAll(target).split('\n');
      QCOMPARE(lines.size(), 6);  // the header, four files, nothing after the last line break
      const bool csv = QLatin1String(suffix) == QLatin1String("csv");
      const char sep = csv ? ',' : '\t';
      QVERIFY2(lines[0].startsWith(csv ? "File Name," : "File Name\t"), lines[0].constData());
      QVERIFY(lines[0].endsWith(QByteArray(1, sep) + "Bytes\r"));
      // Largest first, as the view lists them, with the exact size last.
      QVERIFY2(lines[1].startsWith((Tree() + QStringLiteral("/video.mkv")).toUtf8() + sep), lines[1].constData());
      QVERIFY(lines[1].endsWith(QByteArray(1, sep) + "5000000\r"));
      const QByteArray odd = (Tree() + QStringLiteral("/docs/old/draft, \"v2\".txt")).toUtf8();
      const QByteArray field = csv ? "\"" + QByteArray(odd).replace("\"", "\"\"") + "\"," : odd + '\t';
      QVERIFY2(ReadAll(target).contains("\n" + field), ReadAll(target).constData());
    }
    QVERIFY(Fixture.Messages.isEmpty());
  }
};

TARVELO_TEST_MAIN(SnapshotTest)
#include "SnapshotTest.moc"
