#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "EntryCodes.h"
#include "TableBuilder.h"
#include "TreeCompareOrders.h"
#include "TreeOrder.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// Random tables, deep and wide, with many equal sizes and names that differ only in case.
void BuildRandomTable(TTable& t, unsigned seed, size_t count, uint64_t sizeBase = 0) {
  std::mt19937 random(seed);
  std::vector<TFileEntry*> folders{t.Root()};
  const std::u16string names[] = {u"a", u"A", u"b", u"B", u"readme", u"README", u"x.txt", u"X.TXT"};
  for (size_t i = 0; i < count; ++i) {
    // Mostly recent folders (deep chains), sometimes any folder (wide ones).
    const size_t pick = random() % 3 == 0 ? random() % folders.size()
                                          : folders.size() - 1 - random() % std::min<size_t>(folders.size(), 4);
    TFileEntry* parent = folders[pick];
    const std::u16string name = names[random() % std::size(names)];
    if (random() % 4 == 0) folders.push_back(t.Folder(parent, name));
    else t.File(parent, name, sizeBase + (random() % 5) * 1000);  // equal sizes are common
  }
  std::shuffle(t.Engine().Entries.begin(), t.Engine().Entries.end(), random);
}

using TCompare = int (*)(const TFileEntry*, const TFileEntry*);

void ExpectSameOrder(TEntryList fast, TEntryList reference, TCompare compare, unsigned seed) {
  std::sort(reference.begin(), reference.end(),
            [compare](const TFileEntry* a, const TFileEntry* b) { return compare(a, b) < 0; });
  ASSERT_EQ(fast.size(), reference.size());
  for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i], reference[i]) << "seed " << seed << " position " << i;
}

TEST(TreeOrder, EqualsSortingWithTheComparators) {
  // The last table is large enough for the siblings to be sorted on several threads.
  for (unsigned seed = 1; seed <= 7; ++seed) {
    TTable t;
    BuildRandomTable(t, seed, seed == 7 ? 120000 : 4000);
    TNTFS_FILES& e = t.Engine();
    e.ComputeTotals(false);
    const TEntryList shuffled = e.Entries;

    TEntryList tree = shuffled;
    SortTreeOrder(tree);
    EXPECT_EQ(tree.front()->RecordNumber(), 5u);  // the root comes first
    ExpectSameOrder(tree, shuffled, CompareTreeOrder, seed);

    TEntryList names = shuffled;
    SortTreeNames(names);
    ExpectSameOrder(names, shuffled, CompareTreeNames, seed);
  }
}

// Sizes that agree in their upper bits and differ below, about a power of two: the sort's
// rounded keys are equal there and the comparison must decide.
TEST(TreeOrder, EqualsTheComparatorsForLargeSizesCloseTogether) {
  for (uint64_t base : {uint64_t(1) << 40, (uint64_t(1) << 33) - 2000, ~uint64_t(0) >> 4}) {
    TTable t;
    BuildRandomTable(t, 5, 3000, base);
    TNTFS_FILES& e = t.Engine();
    e.ComputeTotals(false);
    TEntryList tree = e.Entries;
    SortTreeOrder(tree);
    ExpectSameOrder(tree, e.Entries, CompareTreeOrder, 5);
  }
}

TEST(TreeOrder, TotalsInTreeOrderEqualTheFullSum) {
  for (unsigned seed = 11; seed <= 14; ++seed) {
    TTable t;
    BuildRandomTable(t, seed, 6000);
    TNTFS_FILES& e = t.Engine();
    e.ComputeTotals(false);
    SortTreeOrder(e.Entries);
    const uint64_t before = e.Entries.front()->TotalSize();
    // Deleted marks as the views set them: whole subtrees, and single files.
    std::mt19937 random(seed);
    for (size_t i = 0; i < e.Entries.size(); ++i) {
      TFileEntry* picked = e.Entries[random() % e.Entries.size()];
      if (random() % 50 != 0) continue;
      for (TFileEntry* below : e.Entries)
        for (const TFileEntry* a = below; a; a = a->Parent)
          if (a == picked) below->Deleted = 1;
    }
    auto figures = [&] {
      std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint64_t, uint64_t, double>> all;
      for (const TFileEntry* x : e.Entries)
        all.emplace_back(x->DirectFiles(), x->DirectFolders(), x->TotalFiles(), x->TotalFolders(), x->TotalSize(),
                         x->DirectFilesSize(), x->Modified);
      return all;
    };
    e.ComputeTotals(true);
    const auto full = figures();
    for (TFileEntry* x : e.Entries)  // nothing left over
      if (x->HasTotals()) x->Totals().TotalSize = x->Totals().TotalFiles = 12345;
    e.ComputeTotalsInTreeOrder();
    EXPECT_EQ(figures(), full) << "seed " << seed;
    EXPECT_LT(std::get<4>(full.front()), before) << "some of it was deleted";
  }
}

TEST(TreeOrder, KeepsEntriesThatNoRootReaches) {
  TTable t;
  TFileEntry* root = t.Root();
  TFileEntry* folder = t.Folder(root, u"f");
  TFileEntry* child = t.File(folder, u"c", 1);
  TEntryList list{child, root};  // the folder itself is not in the list
  SortTreeOrder(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], root);
  EXPECT_EQ(list[1], child);
}

// Two folders that are each other's parent, and one that is its own: after the roots' tree,
// the groups no root reaches in the order their parents first appear in the list, each entry
// once.
TEST(TreeOrder, KeepsCyclesAfterTheTreeInTheOrderTheyAppear) {
  TTable t;
  TFileEntry* root = t.Root();
  TFileEntry* f = t.Folder(root, u"f");
  TFileEntry* a = t.Folder(root, u"a");
  TFileEntry* b = t.Folder(root, u"b");
  TFileEntry* s = t.Folder(root, u"s");
  TFileEntry* a1 = t.File(a, u"a1", 1);
  TFileEntry* b1 = t.File(b, u"b1", 1);
  TFileEntry* s1 = t.File(s, u"s1", 1);
  a->Parent = b;
  b->Parent = a;
  s->Parent = s;
  TEntryList list{a1, root, f, b1, a, b, s, s1};
  SortTreeOrder(list);
  const std::vector<const TFileEntry*> expected{root, f, b, a, b1, a1, s, s1};
  EXPECT_EQ(std::vector<const TFileEntry*>(list.begin(), list.end()), expected);
}

// The codes the tree order sorts by stand for their entries exactly, across the table's blocks,
// and an entry in a window past the limit has none.
TEST(TreeOrder, EntryCodesStandForTheirEntries) {
  TTable t;
  BuildRandomTable(t, 3, 100000);  // entries in several blocks
  const TEntryList& entries = t.Engine().Entries;
  TEntryCodes codes;
  for (const TFileEntry* e : entries) ASSERT_TRUE(codes.Admit(e));
  std::vector<uint32_t> seen;
  for (const TFileEntry* e : entries) {
    const uint32_t code = codes.Encode(e);
    ASSERT_EQ(codes.Decode(code), e);
    seen.push_back(code);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());

  TEntryCodes oneWindow(1);
  EXPECT_TRUE(oneWindow.Admit(entries.front()));
  for (const TFileEntry* e : entries) oneWindow.Admit(e);
  EXPECT_FALSE(oneWindow.AllFit());
}

}  // namespace
