// The folder model's sort shares the parents among threads: a plain program, so that it also
// runs under ThreadSanitizer (which the Qt tests cannot).
#include <gtest/gtest.h>

#include <string>

#include "TableBuilder.h"
#include "FolderModel.h"
#include "TreeOrder.h"

using namespace tarvelo;
using namespace tarvelo::test;

TEST(FolderModel, LargeTreesSortOnSeveralThreadsAsOnOne) {
  // Enough nodes for the sort to share the parents among threads.
  TTable table;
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
