// A scan's table gives back the storage pages its entries and names do not use yet; whatever
// is added afterwards (live updates add entries) lands in those pages as in fresh ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntryStore.h"
#include "TableBuilder.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// Names narrow and wide (Cyrillic), of up to 255 units.
std::u16string NameOf(size_t i) {
  std::u16string name(i % 3 ? u"file " : u"\u0444\u0430\u0439\u043b ");
  name.append(i % 250, u'x');
  name += static_cast<char16_t>(u'a' + i % 26);
  return name;
}

}  // namespace

TEST(TableStorage, EntriesAndNamesAddedAfterTheUnusedPagesWentBackReadAsWritten) {
  TTable table;
  TFileEntry* root = table.Root();
  std::vector<TFileEntry*> files;
  // Before the release: part of a chunk; after it: the rest of that chunk and a new one.
  const size_t before = TEntryArena::ChunkEntries + 1000, after = TEntryArena::ChunkEntries + 500;
  for (size_t i = 0; i < before; ++i) files.push_back(table.File(root, NameOf(i), i, double(i)));
  // A folder in the chunk whose pages went back: entries made after it find it as their parent
  // (an entry's reference comes from its chunk's number, kept at the chunk's end).
  TFileEntry* last = table.Folder(root, u"last");
  table.Engine().ReleaseUnusedStorage();
  for (size_t i = before; i < before + after; ++i)
    files.push_back(table.File(i % 2 ? last : root, NameOf(i), i, double(i)));
  for (size_t i = 0; i < files.size(); ++i) {
    const TFileEntry* e = files[i];
    ASSERT_EQ(e->NameView().ToU16String(), NameOf(i)) << i;
    ASSERT_EQ(e->Size(), i) << i;
    ASSERT_EQ(e->Modified, double(i)) << i;
    ASSERT_EQ(e->Parent, i >= before && i % 2 ? last : root) << i;
    ASSERT_FALSE(e->IsFolder()) << i;
    ASSERT_FALSE(e->HasTotals()) << i;
  }
}
