// The folder model's sort shares the parents among threads: a plain program, so that it also
// runs under ThreadSanitizer (which the Qt tests cannot).
#include <gtest/gtest.h>

#include <string>

#include "TableBuilder.h"
#include "FolderModel.h"
#include "TreeOrder.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// Enough nodes for the sort to share the parents among threads, and entries spread over many
// of the entry codes' windows.
void FillLargeTree(TTable& table) {
  TFileEntry* root = table.Root();
  uint32_t seed = 7;
  for (int f = 0; f < 400; ++f) {
    TFileEntry* folder = table.Folder(root, {u'd', char16_t(u'a' + f % 26)}, f);
    for (int i = 0; i < (f % 50 ? 3 : 15000); ++i) {
      seed = seed * 1103515245 + 12345;
      table.File(f % 3 ? folder : root, {u'f', char16_t(u'a' + seed % 7)}, seed % 97, seed % 13);
    }
  }
  TNTFS_FILES& engine = table.Engine();
  engine.ComputeTotals(false);
  SortTreeOrder(engine.Entries);
}

}  // namespace

TEST(FolderModel, LargeTreesSortOnSeveralThreadsAsOnOne) {
  TTable table;
  FillLargeTree(table);
  TNTFS_FILES& engine = table.Engine();
  TFolderModel nodes;
  nodes.Build(engine.Entries, engine.Directories.Find(5));
  ASSERT_GT(nodes.Count(), 100000u);
  for (int column : {int(colFolder), int(colSize), int(colModified)}) {
    for (bool descending : {false, true}) {
      nodes.Sort(column, descending);
      for (uint32_t p = 0; p < nodes.Count(); ++p)
        for (uint32_t row = 0; row < nodes.ChildCount(p); ++row) {
          const uint32_t child = nodes.Child(p, row);
          ASSERT_EQ(nodes.Row(child), row);
          ASSERT_EQ(nodes.Parent(child), p);
          if (row == 0) continue;
          const int order = nodes.vstCompareNodes(nodes.Child(p, row - 1), child, column);
          ASSERT_TRUE(descending ? order > 0 : order < 0) << "column " << column << " parent " << p << " row " << row;
        }
    }
  }
}

TEST(FolderModel, GroupFilesHaveRowsOnlyWhileShownInAnotherOrderThanBySize) {
  // The files of a group cost their entry alone while they are shown by size, descending (the
  // first sort after a scan), whichever tree order they were built from; another order adds
  // their rows, and sorting back frees them.
  TTable table;
  FillLargeTree(table);
  TNTFS_FILES& engine = table.Engine();
  TEntryList byName = engine.Entries;
  SortTreeNames(byName);
  for (const TEntryList* list : {&engine.Entries, &byName}) {
    TFolderModel nodes;
    nodes.Build(*list, engine.Directories.Find(5));
    const size_t built = nodes.Bytes();
    nodes.Sort(colSize, true);
    EXPECT_EQ(nodes.Bytes(), built);
    nodes.Sort(colFolder, false);
    EXPECT_GE(nodes.Bytes(), built + 8 * 100000);
    nodes.Sort(colSize, true);
    EXPECT_EQ(nodes.Bytes(), built);
  }
}

TEST(FolderModel, NodesBeyondTheEntryCodesKeepPointersWithTheSameTree) {
  // No window at all (pointers from the first node) and one window (codes first, then the
  // pointers take over in the middle of the build) give the model of the codes.
  TTable table;
  FillLargeTree(table);
  TNTFS_FILES& engine = table.Engine();
  TFileEntry* root = engine.Directories.Find(5);
  TFolderModel codes;
  codes.Build(engine.Entries, root);
  for (uint32_t windows : {0u, 1u}) {
    TFolderModel pointers;
    pointers.Build(engine.Entries, root, windows);
    ASSERT_EQ(pointers.Count(), codes.Count());
    codes.Sort(colSize, true);
    pointers.Sort(colSize, true);
    for (uint32_t node = 0; node < codes.Count(); ++node) {
      ASSERT_EQ(pointers.IsFileGroup(node), codes.IsFileGroup(node)) << "windows " << windows << " node " << node;
      // A group node's entry is its model's own copy of the folder.
      if (codes.IsFileGroup(node)) ASSERT_EQ(pointers.Entry(node)->RecordNumber(), codes.Entry(node)->RecordNumber());
      else ASSERT_EQ(pointers.Entry(node), codes.Entry(node));
      ASSERT_EQ(pointers.Parent(node), codes.Parent(node));
      ASSERT_EQ(pointers.Row(node), codes.Row(node));
      ASSERT_EQ(pointers.Level(node), codes.Level(node));
      ASSERT_EQ(pointers.ChildCount(node), codes.ChildCount(node));
    }
  }
  // The entries are where the table keeps them, whichever way the nodes hold them.
  EXPECT_EQ(codes.Entry(0), root);
  for (uint32_t node = 1; node < codes.Count(); ++node) {
    if (codes.IsFileGroup(node)) continue;
    const uint32_t parent = codes.Parent(node);
    const uint32_t folder = codes.IsFileGroup(parent) ? codes.Parent(parent) : parent;
    ASSERT_EQ(codes.Entry(node)->Parent, codes.Entry(folder)) << node;
  }
}

namespace {

// Node for node below na and nb: the same entries (a group's record copies its folder's), the
// same groups, levels and children, and rows and parents that agree with the children.
void ExpectSameTree(const TFolderModel& a, uint32_t na, const TFolderModel& b, uint32_t nb) {
  ASSERT_EQ(a.IsFileGroup(na), b.IsFileGroup(nb));
  ASSERT_EQ(a.Entry(na)->RecordNumber(), b.Entry(nb)->RecordNumber());
  if (!a.IsFileGroup(na)) {
    ASSERT_EQ(a.Entry(na), b.Entry(nb));
  }
  ASSERT_EQ(a.Level(na), b.Level(nb));
  ASSERT_EQ(a.ChildCount(na), b.ChildCount(nb)) << "node " << na;
  for (uint32_t row = 0; row < a.ChildCount(na); ++row) {
    const uint32_t ca = a.Child(na, row), cb = b.Child(nb, row);
    ASSERT_EQ(a.Parent(ca), na);
    ASSERT_EQ(a.Row(ca), row);
    ASSERT_EQ(b.Parent(cb), nb);
    ASSERT_EQ(b.Row(cb), row);
    ExpectSameTree(a, ca, b, cb);
  }
}

}  // namespace

TEST(FolderModel, ListsInOtherOrdersGiveTheTreeOfTheTreeOrder) {
  // A folder's files with a subfolder's between them, and an entry below a file: every entry
  // gets its node, as in the model of the tree-ordered list. So does the tree order by name,
  // whose groups' files are numbered in another order than the order by size.
  struct TCase {
    const char* Name;
    bool BelowAFile;
  };
  for (const TCase& c : {TCase{"files split by a subfolder", false}, TCase{"an entry below a file", true}}) {
    SCOPED_TRACE(c.Name);
    TTable table;
    TFileEntry* a = table.Folder(table.Root(), u"a");
    for (int i = 0; i < 4; ++i) table.File(a, {u'a', char16_t(u'0' + i)}, 10 + i, i);
    TFileEntry* last = table.File(a, u"a9", 7);
    if (c.BelowAFile) table.File(last, u"inside", 5);
    TFileEntry* b = table.Folder(a, u"b");
    for (int i = 0; i < 5; ++i) table.File(b, {u'b', char16_t(u'0' + i)}, 3, i);
    table.File(a, u"a5", 10);  // after b's files
    TNTFS_FILES& engine = table.Engine();
    engine.ComputeTotals(false);
    TFileEntry* root = engine.Directories.Find(5);
    TEntryList ordered = engine.Entries, byName = engine.Entries;
    SortTreeOrder(ordered);
    SortTreeNames(byName);
    for (int column : {int(colSize), int(colModified)}) {
      TFolderModel treeOrdered;
      treeOrdered.Build(ordered, root);
      treeOrdered.Sort(column, true);
      ASSERT_EQ(treeOrdered.Count(), engine.Entries.size() + 2);  // and a group each for a and b
      for (const TEntryList* list : {&engine.Entries, &byName}) {
        TFolderModel other;
        other.Build(*list, root);
        other.Sort(column, true);
        ASSERT_EQ(other.Count(), treeOrdered.Count());
        ExpectSameTree(other, 0, treeOrdered, 0);
      }
    }
  }
}
