// The file list's walk: folder parts of paths built once per folder must give exactly what a
// search of each file's full path gives; the stop check; the largest-first cap.
#include <gtest/gtest.h>

#include "FileList.h"
#include "NtfsFixtures.h"
#include "TableBuilder.h"
#include "TextConv.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

std::unique_ptr<TNTFS_FILES> ScanBasic() {
  auto engine = TNTFS_FILES::CreateForFile(NtfsImages + "basic.mft");
  engine->Scan();
  engine->ComputeTotals(false);
  return engine;
}

TEST(FileList, FolderPartsGiveTheFullPaths) {
  // basic holds names with a backslash, a tab and a line feed, 300 levels of folders and
  // 3000 files in one folder; a folder scan's root named "/" and one named "/mnt/x" join
  // their names without a doubled separator.
  const auto engine = ScanBasic();
  size_t files = 0;
  for (const TFileEntry* e : engine->Entries) {
    if (e->IsFolder() || !e->Parent) continue;
    ++files;
    ASSERT_EQ(PathPrefix(*engine, e->Parent) + e->NameView().ToU16String(), engine->FullPath(e));
  }
  EXPECT_GT(files, 3000u);
  for (const std::u16string root : {u"/", u"/mnt/x", u"C:"}) {
    TTable t;
    t.Engine().PathSeparator = root[0] == u'/' ? u'/' : u'\\';
    TFileEntry* file = t.File(t.Root(root), u"f", 1);
    EXPECT_EQ(PathPrefix(t.Engine(), file->Parent) + u"f", t.Engine().FullPath(file)) << ToUtf8(root);
  }
}

TEST(FileList, SearchesOnFolderPartsMatchTheFullPathSearch) {
  const auto engine = ScanBasic();
  // Texts that straddle the folder part and the name, lie in the folder part only, in the
  // name only, or nowhere; wildcards on paths.
  const char16_t* texts[] = {u"",          u"q1\\SUM", u"docs",      u"REPORTS\\2023\\q", u"e\\data",
                             u"f29",       u"nowhere", u"*.txt",     u"*\\d\\d\\*",       u"many\\f00?",
                             u"caf\u00e9", u"\\",      u"tab\there", u"x;*.BIN"};
  for (const char16_t* text : texts) {
    const TFileSearch search(text);
    TEntryList expected;
    for (TFileEntry* e : engine->Entries)
      if (!e->IsFolder() && search.Matches(engine->FullPath(e))) expected.push_back(e);
    EXPECT_EQ(SelectMatchingFiles(*engine, search, false).Files, expected) << ToUtf8(text);
  }
}

TEST(FileList, StopCheckEveryTenThousandEntries) {
  TTable t;
  TFileEntry* root = t.Root();
  for (int i = 0; i < 25000; ++i) t.File(root, std::u16string(u"f").append(ToUtf16(std::to_string(i))), i % 7);
  int asked = 0;
  const TFileSearch all(u"");
  EXPECT_FALSE(SelectMatchingFiles(t.Engine(), all, true, [&] { return ++asked > 9; }).Stopped);
  EXPECT_EQ(asked, 2);  // 25,001 entries: after 10,000 and 20,000
  asked = 0;
  const TFileListResult stopped = SelectLargestFiles(t.Engine(), all, true, 0, [&] { return ++asked == 2; });
  EXPECT_TRUE(stopped.Stopped);
  ASSERT_EQ(stopped.Files.size(), 19999u);                  // the root was examined first
  EXPECT_EQ(stopped.Files.front(), t.Engine().Entries[1]);  // in table order, not by size
  EXPECT_EQ(SelectLargestFiles(t.Engine(), all, true, 100, [] { return true; }).Files.size(), 100u);
}

TEST(FileList, LargestFirstWithEqualSizesByTreeNames) {
  TTable t;
  TFileEntry* root = t.Root();
  TFileEntry* sub = t.Folder(root, u"sub");
  TFileEntry* b = t.File(root, u"b", 5);
  TFileEntry* a = t.File(root, u"A", 5);
  TFileEntry* inSub = t.File(sub, u"z", 5);
  TFileEntry* big = t.File(sub, u"big", 9);
  TFileEntry* small = t.File(root, u"small", 1);
  const TFileSearch all(u"");
  EXPECT_EQ(SelectLargestFiles(t.Engine(), all, true, 0).Files, (TEntryList{big, inSub, a, b, small}));
  EXPECT_EQ(SelectLargestFiles(t.Engine(), all, true, 3).Files, (TEntryList{big, inSub, a}));
}

TEST(FileList, CapsGiveTheFrontOfTheWholeOrder) {
  // Enough files that the walk cuts its candidates back several times, with many equal sizes
  // at every cut.
  TTable t;
  std::vector<TFileEntry*> folders{t.Root()};
  for (int i = 0; i < 20; ++i)
    folders.push_back(t.Folder(folders[i / 3], std::u16string(u"d").append(ToUtf16(std::to_string(i)))));
  for (int i = 0; i < 9000; ++i)
    t.File(folders[(i * 7) % folders.size()], std::u16string(u"f").append(ToUtf16(std::to_string(i % 50))),
           (i * 2654435761u) % 97);
  const TFileSearch all(u"");
  const TEntryList whole = SelectLargestFiles(t.Engine(), all, false, 0).Files;
  ASSERT_EQ(whole.size(), 9000u);
  for (uint64_t cap : {1u, 100u, 1000u, 3999u, 8999u, 20000u}) {
    const TEntryList capped = SelectLargestFiles(t.Engine(), all, false, cap).Files;
    ASSERT_EQ(capped.size(), std::min<size_t>(cap, whole.size()));
    EXPECT_TRUE(std::equal(capped.begin(), capped.end(), whole.begin())) << cap;
  }
}

}  // namespace
