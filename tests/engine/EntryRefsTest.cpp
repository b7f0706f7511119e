// Parents, names and entry lists are 32-bit references through the process's block directory:
// they must read back exactly across block boundaries, in copies of entries and beside other
// tables, and a table past its limit must say so and keep what it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineError.h"
#include "FileTable.h"

using namespace tarvelo;

namespace {

TEntryFields Fields(const std::u16string& name, bool folder, TFileEntry* parent, uint64_t number) {
  TEntryFields f;
  f.RecordNumber = number;
  f.Flags = FlagInUse | (folder ? FlagDirectory : 0);
  f.Parent = parent;
  f.Name = name.data();
  f.NameLength = static_cast<uint16_t>(name.size());
  f.SetSize(number * 3);
  return f;
}

// Names that fill several name blocks: wide and narrow, long and empty.
std::u16string NameOf(size_t i) {
  std::u16string name = u"n" + std::u16string(i % 7 == 0 ? 200 : i % 5, u'x');
  if (i % 3 == 0) name += u'\u4E2D';
  if (i % 11 == 0) name += u'\xD800';  // a lone surrogate
  if (i % 13 == 0) name.clear();
  return name;
}

}  // namespace

TEST(EntryRefs, ParentsAndNamesReadBackAcrossBlocks) {
  TFileTable other;  // another table filling blocks at the same time
  TFileEntry* otherRoot = other.AddEntry(Fields(u"other", true, nullptr, 5));
  TFileTable table;
  TFileEntry* root = table.AddEntry(Fields(u"root", true, nullptr, 5));
  const size_t count = 3 * TEntryArena::ChunkEntries + 17;
  std::vector<TFileEntry*> made;
  TFileEntry* folder = root;
  for (size_t i = 0; i < count; ++i) {
    if (i % 1000 == 999) other.AddEntry(Fields(u"o", false, otherRoot, 24 + i));
    TFileEntry* e = table.AddEntry(Fields(NameOf(i), i % 500 == 0, folder, 24 + i));
    if (e->IsFolder()) folder = e;
    made.push_back(e);
  }
  ASSERT_EQ(table.Entries.size(), count + 1);
  TFileEntry* expectedParent = root;
  for (size_t i = 0; i < count; ++i) {
    TFileEntry* e = made[i];
    ASSERT_EQ(table.Entries[i + 1], e);
    ASSERT_EQ(e->Parent, expectedParent) << i;
    ASSERT_EQ(e->NameView(), std::u16string_view(NameOf(i))) << i;
    ASSERT_EQ(e->NameGiven(), !NameOf(i).empty()) << i;
    ASSERT_EQ(e->RecordNumber(), 24 + i);
    if (e->IsFolder()) expectedParent = e;
  }
  // A copy of an entry (the folder model's group records are) reads the same parent and name.
  const TFileEntry copy = *made[count - 1];
  EXPECT_EQ(copy.Parent, made[count - 1]->Parent);
  EXPECT_EQ(copy.NameView(), made[count - 1]->NameView());
  EXPECT_EQ(table.FullPath(made[501]), u"root\\" + NameOf(0) + u"\\" + NameOf(500) + u"\\" + NameOf(501));
  EXPECT_EQ(other.Entries.back()->Parent, otherRoot);
}

TEST(EntryRefs, ATableBeyondItsLimitSaysSoAndKeepsItsEntries) {
  TFileTable table;
  table.LimitEntryChunks(1);
  TFileEntry* root = table.AddEntry(Fields(u"root", true, nullptr, 5));
  for (size_t i = 1; i < TEntryArena::ChunkEntries; ++i) table.AddEntry(Fields(u"f", false, root, 23 + i));
  ASSERT_EQ(table.Entries.size(), TEntryArena::ChunkEntries);
  try {
    table.AddEntry(Fields(u"one too many", false, root, 1u << 30));
    FAIL() << "no error past the limit";
  } catch (const TEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("at most " + std::to_string(TEntryArena::ChunkEntries) + " entries"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(table.Entries.size(), TEntryArena::ChunkEntries);
  EXPECT_EQ(table.Entries.back()->Parent, root);
  EXPECT_EQ(table.Entries.back()->NameView(), std::u16string_view(u"f"));
  table.ComputeTotals(true);
  EXPECT_EQ(root->TotalFiles(), TEntryArena::ChunkEntries - 1);
  // Cleared, the table starts again below its limit.
  table.ClearTable();
  EXPECT_EQ(table.AddEntry(Fields(u"again", true, nullptr, 5))->NameView(), std::u16string_view(u"again"));
}
