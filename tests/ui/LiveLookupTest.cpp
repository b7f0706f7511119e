// The pieces of the live updates below the window: finding the node of a reported path, the
// rule that marks only what is really gone from disk, and when the refresh runs.
#include "LiveMarks.h"
#include "NodeLookup.h"
#include "RefreshSchedule.h"
#include "TextConv.h"
#include "TreeTable.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <random>
#include <fstream>

using namespace tarvelo;

namespace {

// A tree under root with the cases a lookup must tell apart.
struct TLookupTree {
  TTreeTable Table;
  std::map<QString, TFileEntry*> Named;  // by a path below the root

  explicit TLookupTree(const std::u16string& root) : Table(root) {
    Table.Engine->PathSeparator = u'/';
    TFileEntry* r = Table.Root();
    TFileEntry* docs = Table.Folder(r, u"docs");
    Named["docs"] = docs;
    Named["docs/Report.txt"] = Table.File(docs, u"Report.txt", 10);
    Named["docs/report.txt"] = Table.File(docs, u"report.txt", 20);
    // An outer folder whose files form a group (whose record carries the folder's name) and
    // an inner folder of the same name with a file of the same name.
    TFileEntry* src = Table.Folder(r, u"src");
    Named["src"] = src;
    for (const char16_t* n : {u"a", u"b", u"c", u"x"})
      Named[QString::fromStdU16String(std::u16string(u"src/") + n)] = Table.File(src, n, 5);
    TFileEntry* inner = Table.Folder(src, u"src");
    Named["src/src"] = inner;
    Named["src/src/x"] = Table.File(inner, u"x", 7);
    Named[QString::fromStdU16String(u"bad\xDCFF")] = Table.File(r, u"bad\xDCFF", 1);
    Named["tab\tname"] = Table.File(r, u"tab\tname", 1);
    Named["new\nline"] = Table.File(r, u"new\nline", 1);
    Nodes = Table.Nodes();
  }
  TFolderModel Nodes;
};

std::u16string U(const QString& s) { return s.toStdU16String(); }

QString NodePath(const TLookupTree& tree, uint32_t node) {
  if (node == TFolderModel::NoNode) return QStringLiteral("<none>");
  if (node == 0) return QStringLiteral("<root>");
  for (const auto& [path, entry] : tree.Named)
    if (tree.Nodes.Entry(node) == entry) return path;
  return QStringLiteral("<other>");
}

// Runs fn in a child process without root's right to pass any permission check.
bool AsUnprivileged(const std::function<bool()>& fn) {
  if (geteuid() != 0) return fn();
  const pid_t child = fork();
  if (child == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
    _exit(fn() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

}  // namespace

class LiveLookupTest : public QObject {
  Q_OBJECT

private slots:
  void FindNodeByPath_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found");  // a path below the root, or <root>, <none>
    const QString data = QStringLiteral("/data");
    QTest::newRow("the root") << data << "/data"
                              << "<root>";
    QTest::newRow("a folder") << data << "/data/docs"
                              << "docs";
    QTest::newRow("names differing in case are two files") << data << "/data/docs/report.txt"
                                                           << "docs/report.txt";
    QTest::newRow("the other one") << data << "/data/docs/Report.txt"
                                   << "docs/Report.txt";
    QTest::newRow("case must match") << data << "/data/DOCS/report.txt"
                                     << "<none>";
    QTest::newRow("a file in a group") << data << "/data/src/x"
                                       << "src/x";
    QTest::newRow("the group is no folder named src") << data << "/data/src/src/x"
                                                      << "src/src/x";
    QTest::newRow("a prefix that is no component") << data << "/database/docs"
                                                   << "<none>";
    QTest::newRow("a longer root name") << data << "/data2"
                                        << "<none>";
    QTest::newRow("a byte that is not UTF-8")
        << data << QString::fromStdU16String(u"/data/bad\xDCFF") << QString::fromStdU16String(u"bad\xDCFF");
    QTest::newRow("a tab") << data << "/data/tab\tname"
                           << "tab\tname";
    QTest::newRow("a line feed") << data << "/data/new\nline"
                                 << "new\nline";
    QTest::newRow("a file taken for a folder") << data << "/data/docs/report.txt/x"
                                               << "<none>";
    QTest::newRow("an empty component") << data << "/data//docs"
                                        << "<none>";
    QTest::newRow("a trailing separator") << data << "/data/docs/"
                                          << "<none>";
    QTest::newRow("missing") << data << "/data/docs/nothing"
                             << "<none>";
    QTest::newRow("root /") << "/"
                            << "/docs/report.txt"
                            << "docs/report.txt";
    QTest::newRow("root / itself") << "/"
                                   << "/"
                                   << "<root>";
    QTest::newRow("root / and a double separator") << "/"
                                                   << "//docs"
                                                   << "<none>";
    QTest::newRow("root ending in a separator") << "/data/"
                                                << "/data/docs/Report.txt"
                                                << "docs/Report.txt";
    QTest::newRow("root ending in a separator, without it") << "/data/"
                                                            << "/data"
                                                            << "<none>";
  }
  void FindNodeByPath() {
    QFETCH(QString, root);
    QFETCH(QString, path);
    QFETCH(QString, found);
    TLookupTree tree(U(root));
    TNodeLookup lookup;
    QCOMPARE(NodePath(tree, lookup.FindNodeByPath(tree.Nodes, U(root), U(path))), found);
    // Once more after a lookup elsewhere and after one in the same folder: the cached parent
    // must not answer for another folder.
    lookup.FindNodeByPath(tree.Nodes, U(root), U(root + "/src/src/x"));
    QCOMPARE(NodePath(tree, lookup.FindNodeByPath(tree.Nodes, U(root), U(path))), found);
    QCOMPARE(NodePath(tree, lookup.FindNodeByPath(tree.Nodes, U(root), U(path))), found);
  }

  void IndexHoldsEachChildOnce() {
    TLookupTree tree(u"/data");
    TNodeLookup lookup;
    // A folder's first lookup looks through its children; the second builds its index: of its
    // subfolders for a folder on the way, of all its children for the last one.
    lookup.FindNodeByPath(tree.Nodes, u"/data", u"/data/src/x");
    QCOMPARE(lookup.IndexedChildren(), size_t(0));
    lookup.FindNodeByPath(tree.Nodes, u"/data", u"/data/docs/Report.txt");  // the root's second
    lookup.FindNodeByPath(tree.Nodes, u"/data", u"/data/src/a");            // src's second
    QCOMPARE(lookup.IndexedChildren(), size_t(2 + 5));                      // docs and src; a b c x and src
    QVERIFY(lookup.Bytes() <= 24 * lookup.IndexedChildren() + 512);
  }

  void IsGoneFromDisk_data() {
    QTest::addColumn<QString>("kind");    // of the entry: file, folder or link
    QTest::addColumn<QString>("onDisk");  // what is at its path when the event is handled
    QTest::addColumn<bool>("gone");
    QTest::newRow("file deleted") << "file"
                                  << "nothing" << true;
    QTest::newRow("file written anew") << "file"
                                       << "file" << false;
    QTest::newRow("file replaced by a folder") << "file"
                                               << "folder" << true;
    QTest::newRow("folder removed") << "folder"
                                    << "nothing" << true;
    QTest::newRow("folder there again") << "folder"
                                        << "folder" << false;
    QTest::newRow("folder replaced by a file") << "folder"
                                               << "file" << true;
    QTest::newRow("folder replaced by a link") << "folder"
                                               << "link" << true;
    QTest::newRow("live link") << "link"
                               << "link" << false;
    QTest::newRow("link replaced by a folder") << "link"
                                               << "folder" << false;
    QTest::newRow("link removed") << "link"
                                  << "nothing" << true;
    QTest::newRow("its folder is now a file") << "file"
                                              << "parent-is-file" << true;
  }
  void IsGoneFromDisk() {
    QFETCH(QString, kind);
    QFETCH(QString, onDisk);
    QFETCH(bool, gone);
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    std::string path = base + "/item";
    if (onDisk == "file") std::ofstream(path) << "x";
    if (onDisk == "folder") std::filesystem::create_directory(path);
    if (onDisk == "link") std::filesystem::create_symlink("/nonexistent", path);
    if (onDisk == "parent-is-file") {
      std::ofstream(path) << "x";
      path += "/child";
    }
    TFileEntry entry;
    entry.Flags = kind == "folder" ? FlagDirectory : 0;
    entry.Attributes = kind == "link" ? AttrReparsePoint : 0;
    QCOMPARE(tarvelo::IsGoneFromDisk(path, entry), gone);
  }

  // A folder that may not be searched hides what is in it; that is no deletion.
  void ItemBehindAnUnsearchableFolderStays() {
    QTemporaryDir dir;
    const std::string locked = dir.path().toStdString() + "/locked";
    std::filesystem::create_directory(locked);
    std::ofstream(locked + "/f") << "x";
    chmod(locked.c_str(), 0700);
    if (geteuid() != 0) chmod(locked.c_str(), 0);
    TFileEntry file;
    const bool gone = AsUnprivileged([&] { return tarvelo::IsGoneFromDisk(locked + "/f", file); });
    chmod(locked.c_str(), 0700);
    QVERIFY(!gone);
    QVERIFY(AsUnprivileged([&] { return tarvelo::IsGoneFromDisk(locked + "/missing", file); }) == false);
  }

  // Marks go down the whole subtree, the group's record included, and stop at marks already made.
  void MarkSubtreeReachesGroupRecords() {
    TLookupTree tree(u"/data");
    TNodeLookup lookup;
    const uint32_t src = lookup.FindNodeByPath(tree.Nodes, u"/data", u"/data/src");
    std::vector<TFileEntry*> marked;
    MarkSubtree(tree.Nodes, src, marked);
    QCOMPARE(marked.size(), size_t(7));  // src, its 4 files, src/src and its file: no group record
    MarkSubtree(tree.Nodes, src, marked);
    QCOMPARE(marked.size(), size_t(7));  // nothing twice
    for (const QString p : {"src", "src/a", "src/x", "src/src", "src/src/x"})
      QVERIFY2(tree.Named[p]->Deleted, qPrintable(p));
    QVERIFY(tree.Nodes.FileGroupRecords.front().Record.Deleted);
    QVERIFY(!tree.Named["docs"]->Deleted && !tree.Named["docs/report.txt"]->Deleted);
  }

  // The folders to watch: breadth first in the tree's order, without links and the volume's own
  // folders, nor what lies below them; the sweep leaves the same out.
  void WatchFoldersLeaveOutLinksAndSystemFolders() {
    TTreeTable table(u"/data");
    TFileEntry* root = table.Root();
    TFileEntry* big = table.Folder(root, u"big");
    table.File(table.Folder(big, u"inner"), u"f", 50);
    table.File(root, u"small", 1);
    table.Folder(root, u"link", AttrReparsePoint);
    const uint64_t next = 1000;
    table.NumberNext(11);
    TFileEntry* extend = table.Folder(root, u"$Extend");
    table.NumberNext(next);
    table.Folder(extend, u"$RmMetadata");  // a user record number below a system folder
    table.File(big, u"x", 100);
    table.File(table.Folder(root, u"other"), u"y", 10);
    const TFolderModel nodes = table.Nodes();
    const TWatchFolders folders = WatchFoldersOf(nodes);
    QStringList paths;
    for (uint32_t i = 1; i < folders.Size(); ++i) paths << QString::fromStdU16String(folders.Path(u"/data", i));
    QCOMPARE(paths, QStringList({"/data/big", "/data/other", "/data/big/inner"}));
    TNodeLookup lookup;
    QVERIFY(!IsSweptFolder(nodes, lookup.FindNodeByPath(nodes, u"/data", u"/data/$Extend/$RmMetadata")));
    QVERIFY(!IsSweptFolder(nodes, lookup.FindNodeByPath(nodes, u"/data", u"/data/link")));
    QVERIFY(IsSweptFolder(nodes, lookup.FindNodeByPath(nodes, u"/data", u"/data/big/inner")));
  }

  // The refresh's two ways agree, over several refreshes with marks inside earlier marks and
  // with hard links counted once:
  // taking the marked entries out of the totals gives what summing the whole table again gives
  // the folders that remain, and both leave deleted folders the figures they had when marked.
  void TakeOutOfTotalsEqualsComputeTotals() {
    struct TRandomTable {
      TTreeTable Table{u"/data"};
      TFolderModel Nodes;
      TRandomTable() {
        std::mt19937 random(7);
        std::vector<TFileEntry*> folders{Table.Root()};
        for (int i = 0; i < 300; ++i) {
          TFileEntry* parent = folders[random() % folders.size()];
          if (random() % 3 == 0)
            folders.push_back(Table.Folder(parent, u"d" + std::u16string(1, char16_t(u'a' + i % 26)) + char16_t(i)));
          else if (TFileEntry* file =
                       Table.File(parent, u"f" + std::u16string(1, char16_t(i)), random() % 1000, 1 + random() % 50);
                   i % 7 == 0)
            file->OtherLinkName = 1;  // another name of a file counted once: adds nothing
        }
        Nodes = Table.Nodes();
      }
      std::vector<std::array<uint64_t, 6>> Totals() const {
        std::vector<std::array<uint64_t, 6>> t;
        for (const TFileEntry* e : Table.Engine->Entries)
          t.push_back({e->DirectFiles(), e->DirectFolders(), e->DirectFilesSize(), e->TotalFiles(), e->TotalFolders(),
                       e->TotalSize()});
        return t;
      }
    } incremental, summed;
    std::mt19937 random(11);
    const auto before = summed.Totals();
    for (int round = 0; round < 6; ++round) {
      std::vector<TFileEntry*> marked, alsoMarked;
      for (int k = 0; k < 5; ++k) {
        const uint32_t node = 1 + random() % (incremental.Nodes.Count() - 1);
        MarkSubtree(incremental.Nodes, node, marked);
        MarkSubtree(summed.Nodes, node, alsoMarked);
      }
      TakeOutOfTotals(marked);
      const TDeletedFolderFigures deleted(summed.Table.Engine->Entries);
      summed.Table.Engine->ComputeTotals(true);
      deleted.Restore();
      QVERIFY2(incremental.Totals() == summed.Totals(), qPrintable(QString("round %1").arg(round)));
    }
    // What remains shrank; deleted folders still show what they held (not 0).
    const auto after = summed.Totals();
    const TEntryList& entries = summed.Table.Engine->Entries;
    bool keptFigures = false;
    for (size_t i = 0; i < entries.size(); ++i)
      keptFigures |= entries[i]->Deleted && entries[i]->IsFolder() && after[i][5] > 0;
    QVERIFY(keptFigures);
    QVERIFY(after.front()[5] < before.front()[5]);
  }

  // A burst of deletions gives one refresh 250 ms after the last; a steady stream one a second;
  // the last comes within a second of the last deletion, and there is never more than one a second.
  void RefreshSchedule_data() {
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("one") << 1 << 0 << 1;
    QTest::newRow("burst") << 500 << 0 << 1;
    QTest::newRow("fast burst over 200 ms") << 201 << 1 << 1;
    QTest::newRow("steady stream for 5 s") << 51 << 100 << 6;
    QTest::newRow("slow stream") << 5 << 400 << 3;
    QTest::newRow("a deletion now and then") << 4 << 2000 << 4;
  }
  void RefreshSchedule() {
    QFETCH(int, events);
    QFETCH(int, gapMs);
    QFETCH(int, refreshes);
    using namespace std::chrono;
    TRefreshSchedule schedule;
    const TRefreshSchedule::TClock::time_point start{};
    std::optional<TRefreshSchedule::TClock::time_point> timer;  // when the timer fires
    std::vector<milliseconds> ran;
    auto runUntil = [&](TRefreshSchedule::TClock::time_point t) {
      if (timer && *timer <= t) {
        ran.push_back(duration_cast<milliseconds>(*timer - start));
        schedule.Ran(*timer);
        timer.reset();
      }
    };
    for (int i = 0; i < events; ++i) {
      const auto now = start + milliseconds(i * gapMs);
      runUntil(now);
      timer = schedule.Marked(now);
      QCOMPARE(*timer, schedule.Due());
    }
    const auto last = start + milliseconds((events - 1) * gapMs);
    runUntil(last + hours(1));
    QCOMPARE(int(ran.size()), refreshes);
    QVERIFY(ran.back() - duration_cast<milliseconds>(last - start) <= TRefreshSchedule::Longest);
    if (events == 1 || gapMs > 1000)
      QCOMPARE(ran.back() - duration_cast<milliseconds>(last - start), TRefreshSchedule::Quiet);
    for (size_t i = 1; i < ran.size(); ++i) {
      QVERIFY(ran[i] - ran[i - 1] >= TRefreshSchedule::Longest);
      QVERIFY(ran[i] - ran[i - 1] <= TRefreshSchedule::Longest + milliseconds(gapMs));
    }
    QVERIFY(!schedule.Pending());
  }
};

QTEST_GUILESS_MAIN(LiveLookupTest)
#include "LiveLookupTest.moc"
