#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "CaseTableGuard.h"
#include "RecordBuilder.h"
#include "ScanEngine.h"
#include "TableBuilder.h"
#include "TreeCompareOrders.h"
#include "TreeOrder.h"
#include "Upcase.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

TEST(FileTable, ComputeTotalsSumsUpTheTree) {
  TTable t;
  TFileEntry* root = t.Root();
  t.File(root, u"big", 100, 5.0);
  TFileEntry* sub = t.Folder(root, u"sub", 2.0);
  t.File(sub, u"a", 10, 3.0);
  t.File(sub, u"b", 20, 9.0);
  TNTFS_FILES& e = t.Engine();
  e.ComputeTotals(false);
  EXPECT_EQ(root->DirectFiles(), 1u);
  EXPECT_EQ(root->DirectFolders(), 1u);
  EXPECT_EQ(root->DirectFilesSize(), 100u);
  EXPECT_EQ(root->TotalFiles(), 3u);
  EXPECT_EQ(root->TotalFolders(), 1u);
  EXPECT_EQ(root->TotalSize(), 130u);
  EXPECT_EQ(sub->DirectFiles(), 2u);
  EXPECT_EQ(sub->TotalFiles(), 2u);
  EXPECT_EQ(sub->TotalSize(), 30u);
  EXPECT_EQ(sub->DirectFilesSize(), 30u);
  // The newest file time rises to every ancestor; folders' own times do not propagate.
  EXPECT_EQ(sub->Modified, 9.0);
  EXPECT_EQ(root->Modified, 9.0);

  e.ComputeTotals(true);
  e.ComputeTotals(true);
  EXPECT_EQ(root->TotalSize(), 130u);
  EXPECT_EQ(root->TotalFiles(), 3u);
  e.ComputeTotals(false);
  EXPECT_EQ(root->TotalSize(), 260u);
  EXPECT_EQ(root->DirectFolders(), 2u);
}

TEST(FileTable, ComputeTotalsLeavesDeletedEntriesOut) {
  TTable t;
  TFileEntry* root = t.Root();
  TFileEntry* gone = t.File(root, u"gone", 100);
  TFileEntry* folder = t.Folder(root, u"folder", 7.0);
  t.File(folder, u"kept", 10, 4.0);
  gone->Deleted = 1;
  folder->Deleted = 1;
  t.Engine().ComputeTotals(true);
  EXPECT_EQ(gone->TotalSize(), 100u);  // its own size stays
  EXPECT_EQ(root->TotalSize(), 10u);
  EXPECT_EQ(root->TotalFiles(), 1u);
  EXPECT_EQ(root->TotalFolders(), 0u);  // the deleted folder is not counted ...
  EXPECT_EQ(folder->TotalFiles(), 1u);  // ... but what is below it still is
  EXPECT_EQ(folder->Modified, 7.0);     // newer than its file: keeps its own time
}

// An entry's figures after a sum, by record number (unique in a hand-made table).
using TFigures = std::map<uint64_t, std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint64_t, uint64_t, double>>;

TFigures Figures(const TNTFS_FILES& files) {
  TFigures all;
  for (const TFileEntry* x : files.Entries)
    all[x->RecordNumber()] = {x->DirectFiles(), x->DirectFolders(),   x->TotalFiles(), x->TotalFolders(),
                              x->TotalSize(),   x->DirectFilesSize(), x->Modified};
  return all;
}

TEST(FileTable, ComputeTotalsGivesTheSameInAnyOrder) {
  // The same random tree twice: in the order scans add entries (each parent before what it
  // holds) and shuffled. Some files are near 2^63 bytes, so that sums run past 64 bits; times
  // are random, so that a folder's own time is sometimes the newest; some entries are deleted.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    TTable ordered, shuffled;
    for (TTable* t : {&ordered, &shuffled}) {
      std::mt19937_64 random(seed);
      std::vector<TFileEntry*> folders{t->Root()};
      for (int i = 0; i < 3000; ++i) {
        const size_t recent = folders.size() - 1 - random() % std::min<size_t>(folders.size(), 3);
        TFileEntry* parent = folders[random() % 3 ? recent : random() % folders.size()];
        const double time = static_cast<double>(random() % 1000);
        TFileEntry* e =
            random() % 4 == 0
                ? folders.emplace_back(t->Folder(parent, u"d", time))
                : t->File(parent, u"f", random() % 50 == 0 ? INT64_MAX - random() % 3 : random() % 5000, time);
        e->Deleted = random() % 40 == 0;
      }
    }
    std::shuffle(shuffled.Engine().Entries.begin(), shuffled.Engine().Entries.end(), std::mt19937(seed));
    for (const bool reset : {false, true}) {
      ordered.Engine().ComputeTotals(reset);
      shuffled.Engine().ComputeTotals(reset);
      EXPECT_EQ(Figures(ordered.Engine()), Figures(shuffled.Engine())) << "seed " << seed;
      EXPECT_TRUE(ordered.Engine().TotalsSaturated);
      EXPECT_TRUE(shuffled.Engine().TotalsSaturated);
    }
  }
}

TEST(FileTable, TotalsStopAtTheLargestSizeAndSaySo) {
  constexpr uint64_t Largest = INT64_MAX;  // the largest file
  struct TCase {
    std::vector<uint64_t> InSub, InRoot;
    uint64_t Sub, Root;
    bool Saturated;
  };
  const TCase cases[] = {
      {{Largest, Largest}, {}, UINT64_MAX - 1, UINT64_MAX - 1, false},
      {{Largest, Largest}, {1}, UINT64_MAX - 1, UINT64_MAX, false},  // to the last byte
      {{Largest, Largest}, {2}, UINT64_MAX - 1, UINT64_MAX, true},
      {{Largest, Largest, Largest}, {}, UINT64_MAX, UINT64_MAX, true},
      {{5}, {Largest, Largest, Largest}, 5, UINT64_MAX, true},
  };
  // Each sum: in the order of a scan, out of it (a walk up from every entry), and again over
  // the tree-ordered table.
  enum { ScanOrder, Reversed, TreeOrder };
  for (const TCase& c : cases) {
    for (const int way : {ScanOrder, Reversed, TreeOrder}) {
      SCOPED_TRACE(testing::Message() << "root " << c.Root << " way " << way);
      TTable t;
      TFileEntry* root = t.Root();
      TFileEntry* sub = t.Folder(root, u"sub");
      for (const uint64_t size : c.InSub) t.File(sub, u"s", size);
      for (const uint64_t size : c.InRoot) t.File(root, u"r", size);
      TNTFS_FILES& e = t.Engine();
      if (way == Reversed) std::reverse(e.Entries.begin(), e.Entries.end());
      if (way == TreeOrder) {
        SortTreeOrder(e.Entries);
        e.TotalsSaturated = !c.Saturated;
        e.ComputeTotalsInTreeOrder();
      } else {
        e.ComputeTotals(false);
      }
      EXPECT_EQ(sub->TotalSize(), c.Sub);
      EXPECT_EQ(sub->DirectFilesSize(), c.Sub);
      EXPECT_EQ(root->TotalSize(), c.Root);
      EXPECT_EQ(root->TotalFiles(), c.InSub.size() + c.InRoot.size());
      EXPECT_EQ(e.TotalsSaturated, c.Saturated);
    }
  }
}

TEST(FileTable, FullPath) {
  TTable t;
  TFileEntry* root = t.Root();
  TFileEntry* docs = t.Folder(root, u"Docs");
  TFileEntry* file = t.File(docs, u"a.txt", 1);
  EXPECT_EQ(t.Engine().FullPath(root), u"C:\\");
  EXPECT_EQ(t.Engine().FullPath(docs), u"C:\\Docs");
  EXPECT_EQ(t.Engine().FullPath(file), u"C:\\Docs\\a.txt");

  // A root that is a folder keeps its name without a trailing separator, unlike the drive root
  // above.
  TTable f;
  TFileEntry* data = f.Root(u"D:\\Data");
  EXPECT_EQ(f.Engine().FullPath(data), u"D:\\Data");
  EXPECT_EQ(f.Engine().FullPath(f.File(data, u"x", 1)), u"D:\\Data\\x");
  // This root's name already ends in the separator, so joining a child must not double it: C:\x,
  // not C:\\x.
  TTable slash;
  TFileEntry* top = slash.Root(u"C:\\");
  EXPECT_EQ(slash.Engine().FullPath(slash.File(top, u"x", 1)), u"C:\\x");
  slash.Engine().PathSeparator = u'/';
  // The same rule with a slash: the root "/" is itself the separator, so the path is /usr/x and
  // not //usr/x.
  TTable posix;
  posix.Engine().PathSeparator = u'/';
  TFileEntry* fsRoot = posix.Root(u"/");
  TFileEntry* usr = posix.Folder(fsRoot, u"usr");
  EXPECT_EQ(posix.Engine().FullPath(fsRoot), u"/");
  EXPECT_EQ(posix.Engine().FullPath(posix.File(usr, u"x", 1)), u"/usr/x");
}

TEST(FileTable, CompareNamesThroughTheCaseTable) {
  const TCaseTableGuard caseTable;
  EXPECT_EQ(CompareNames(u"abc", u"ABC"), 0);
  EXPECT_LT(CompareNames(u"ab", u"abc"), 0);
  EXPECT_GT(CompareNames(u"b", u"A"), 0);
  EXPECT_NE(CompareNames(u"\u00e9", u"\u00c9"), 0);  // only ASCII folds by default
  // Redirecting this one entry is enough to make the two letters equal, which shows that the
  // comparison reads the table at each call.
  UpcaseTable[0xE9] = 0xC9;
  EXPECT_EQ(CompareNames(u"\u00e9", u"\u00c9"), 0);
  // A damaged volume's table may map a letter to what the end of a name maps to: no name is
  // read beyond its end, and the shorter one still sorts first.
  UpcaseTable[u'B'] = UpcaseTable[0];
  EXPECT_GT(CompareNames(u"AB", u"A"), 0);
  EXPECT_LT(CompareNames(u"A", u"AB"), 0);
  // A null name compares like an empty one. It still sorts before "B", although "B" now maps to
  // the same value as the end of a name.
  EXPECT_GT(CompareNames(u"B", nullptr), 0);
  EXPECT_EQ(CompareNames(u"AB", u"AB"), 0);
}

TEST(FileTable, IsUserRecord) {
  // Of the first 24 record numbers only 5, the root folder, counts as a user record; ordinary
  // entries start at 24.
  for (uint64_t n = 0; n < 24; ++n) EXPECT_EQ(IsUserRecord(n), n == 5) << n;
  EXPECT_TRUE(IsUserRecord(24));
  EXPECT_TRUE(IsUserRecord(1u << 30));
}

TEST(FileTable, IsAncestorReachesExactly256Levels) {
  TTable t;
  TFileEntry* root = t.Root();
  TFileEntry* e = root;
  std::vector<TFileEntry*> chain{root};
  // The index in chain is the depth below the root, so chain[256] is exactly 256 parent steps away
  // from it and chain[257] is one step too far.
  for (int i = 0; i < 257; ++i) chain.push_back(e = t.Folder(e, u"d"));
  EXPECT_TRUE(IsAncestor(root, chain[256]));
  EXPECT_FALSE(IsAncestor(root, chain[257]));
  // A null ancestor stands for what lies above the root, and it is accepted only for entries
  // within the same depth limit.
  EXPECT_TRUE(IsAncestor(nullptr, chain[256]));
  EXPECT_FALSE(IsAncestor(nullptr, chain[257]));
  EXPECT_FALSE(IsAncestor(chain[3], chain[2]));
}

TEST(FileTable, TreeOrderComparisons) {
  TTable t;
  TFileEntry* root = t.Root();
  TFileEntry* five = t.Folder(root, u"five");
  TFileEntry* three = t.Folder(root, u"three");
  TFileEntry* bigFile = t.File(root, u"big", 50000000);
  t.File(five, u"x", 5000000);
  t.File(three, u"y", 3000000);
  TFileEntry* inside = t.File(three, u"z", 1);
  TFileEntry* equalA = t.File(root, u"Alpha", 7);
  TFileEntry* equalB = t.File(root, u"beta", 7);
  t.Engine().ComputeTotals(false);
  EXPECT_LT(CompareTreeOrder(three, bigFile), 0);  // a folder before a larger file
  EXPECT_LT(CompareTreeOrder(five, three), 0);     // the larger folder first
  EXPECT_LT(CompareTreeOrder(three, inside), 0);   // a folder before its contents
  EXPECT_GT(CompareTreeOrder(inside, three), 0);
  EXPECT_LT(CompareTreeOrder(equalA, equalB), 0);   // equal sizes: by name
  EXPECT_LT(CompareTreeOrder(inside, bigFile), 0);  // decided by their sibling ancestors
  EXPECT_EQ(CompareTreeOrder(inside, inside), 0);
  EXPECT_LT(CompareTreeNames(five, three), 0);
  EXPECT_LT(CompareTreeNames(three, equalA), 0);  // folders before files, then names
  EXPECT_LT(CompareBySize(bigFile, equalA), 0);
  EXPECT_LT(CompareBySize(equalA, equalB), 0);

  TTable other;
  TFileEntry* stranger = other.Root(u"D:");
  EXPECT_LT(CompareTreeOrder(root, stranger) * CompareTreeOrder(stranger, root), 0);
}

TEST(FileTable, NoCommonAncestorIsAnError) {
  TTable t;
  TFileEntry* a = t.Root(u"A:");
  TFileEntry* aChild = t.File(a, u"x", 1);
  TFileEntry* loop1 = t.Folder(a, u"l1");
  TFileEntry* loop2 = t.Folder(loop1, u"l2");
  loop1->Parent = loop2;  // a cycle that never meets the other chain
  // Following parents from loop2 never ends, so the comparison has to give up with an exception
  // instead of running forever.
  EXPECT_THROW(CompareTreeOrder(aChild, loop2), TEngineError);
  loop1->Parent = a;
}

}  // namespace

namespace {

TEST(UpcaseTable, LoadsOnlyAFileOfExactlyTheTableSize) {
  const TCaseTableGuard caseTable;
  const auto folder = tarvelo::test::TempDir() / "upcase";
  std::filesystem::create_directories(folder);
  const auto write = [&](size_t bytes) {
    std::vector<unsigned char> table(bytes, 0);
    // Writes 16-bit units with the low byte first, so entry 0xE9 becomes the bytes C9 00. The
    // bound i + 1 < bytes keeps an odd size from writing past the end.
    for (size_t i = 0; i + 1 < bytes; i += 2) {
      const unsigned unit = i / 2 == 0xE9 ? 0xC9 : unsigned(i / 2);  // é folds to É
      table[i] = static_cast<unsigned char>(unit & 0xFF);
      table[i + 1] = static_cast<unsigned char>(unit >> 8);
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before InitUpcaseTable reads it.
    std::ofstream(folder / "upcase.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
  };
  // One byte too few or too many must leave the default folding in place. If such a file were
  // loaded, both expectations would turn around.
  for (size_t bytes : {UpcaseTableBytes - 1, UpcaseTableBytes + 1}) {
    write(bytes);
    InitUpcaseTable(folder.string());
    EXPECT_NE(CompareNames(u"\u00e9", u"\u00c9"), 0) << bytes;
    EXPECT_EQ(CompareNames(u"a", u"A"), 0) << bytes;
  }
  write(UpcaseTableBytes);
  InitUpcaseTable(folder.string());
  EXPECT_EQ(CompareNames(u"\u00e9", u"\u00c9"), 0);
  EXPECT_NE(CompareNames(u"a", u"A"), 0);  // this table folds nothing else
  std::filesystem::remove(folder / "upcase.dat");
  // With no file to load, the table goes back to the default ASCII folding instead of keeping what
  // the previous call loaded.
  InitUpcaseTable(folder.string());
  EXPECT_EQ(CompareNames(u"a", u"A"), 0);
  EXPECT_NE(CompareNames(u"\u00e9", u"\u00c9"), 0);
}

}  // namespace
