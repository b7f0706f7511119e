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
