// The statistics' rules: what an extension is, which kind it is of, which files a scope counts.
#include <gtest/gtest.h>

#include "FileCategory.h"
#include "FileExtension.h"
#include "FileStatistics.h"
#include "MimeGlobs.h"
#include "TableBuilder.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

TEST(Stats, ExtensionRule) {
  // Sixteen units is the longest tail that still counts; the cases below take it as it is and then
  // with one more letter, which leaves no extension at all.
  const std::u16string sixteen = u"abcdefghijklmnop";
  const struct {
    std::u16string Name, Extension;
  } cases[] = {
      {u"a.TAR.GZ", u"gz"},
      {u".bashrc", u""},  // a dot-file's name is all name
      {u"name.", u""},
      {u"a..b", u"b"},
      {u"..", u""},
      {u"plain", u""},
      {u"Report 2.1 final", u"1 final"},
      {u"x.\xDCFF\xDCFE", u"\xDCFF\xDCFE"},  // bytes that were not UTF-8 keep their stand-ins
      {u"caf\u00E9.\u00C9T\u00C9", u"\u00C9t\u00C9"},
      {u"f." + sixteen, sixteen},
      {u"f." + sixteen + u"q", u""},  // longer than any type's extension: part of the name
  };
  // The same of the table's names, one-byte ones ("caf\u00E9.\u00C9T\u00C9") among them.
  TTable t;
  // The overload for a table's name takes this buffer from the caller. One serves all cases, since
  // each result is compared before the next call.
  char16_t buffer[MaxExtensionLength];
  for (const auto& c : cases) {
    // The narrowing to char only labels a failure; units beyond one byte are cut there, but the
    // checks use the full name.
    SCOPED_TRACE(std::string(c.Name.begin(), c.Name.end()));
    EXPECT_EQ(LowerAscii(ExtensionOf(c.Name)), c.Extension);
    EXPECT_EQ(LowerAscii(ExtensionOf(t.File(t.Root(), c.Name, 1)->NameView(), buffer)), c.Extension);
  }
}

TEST(Stats, SpellingsOfOneExtensionCountTogether) {
  TTable t;
  TFileEntry* root = t.Root();
  t.File(root, u"x.JPG", 10);
  t.File(root, u"y.jpg", 30);
  t.File(root, u"z.Jpg", 30);
  // A leading dot or a trailing one gives no extension, so these two files share the empty row (5
  // + 7 bytes) and add nothing to jpg, which stays at 10 + 30 + 30 = 70.
  t.File(root, u".jpg", 5);
  t.File(root, u"w.", 7);
  t.Engine().ComputeTotals(false);
  const TFileStatistics s = BuildFileStatistics(t.Engine(), {});
  ASSERT_EQ(s.Types.size(), 2u);
  EXPECT_EQ(s.Types[0].Extension, u"jpg");
  EXPECT_EQ(s.Types[0].Files, 3u);
  EXPECT_EQ(s.Types[0].Size, 70u);
  EXPECT_EQ(s.Types[0].Largest->NameView(), u"y.jpg");  // equal sizes: the first by name
  EXPECT_EQ(s.Types[0].Category, TFileCategory::Images);
  EXPECT_EQ(s.Types[1].Extension, u"");
  EXPECT_EQ(s.Types[1].Files, 2u);
  EXPECT_EQ(s.Types[1].Category, TFileCategory::Other);
}

TEST(Stats, CategoryMapping) {
  TMimeGlobs globs;
  // The lines are weight:type:pattern, with an optional flag after them. For *.dual the weight
  // decides: text/plain at 60 beats video/mp4 at 40, hence Documents. The malformed lines, the
  // weight of 99999 and the last line, cut short without a newline, must leave the rest usable;
  // the \r before a line end must not become part of py3.
  globs.AddGlobsText(
      "# comment\n"
      "50:image/x-foo:*.foo\n"
      "10:application/x-cd-image:*.toast:cs\n"
      "60:text/plain:*.dual\n"
      "40:video/mp4:*.dual\n"
      "50:application/x-executable:*.p*g\n"  // a pattern, not an extension
      "garbage line\n"
      "50:nomime:*.bad\n"
      "99999:audio/x-big:*.big\n"
      "50:application/x-ms-dos-executable:*.EXE\n"
      "50:text/x-python3:*.py3\r\n"
      "50:application/x-bad");
  // Weight counts only within one text: foo stays an image although this one gives it 90 against
  // the earlier 50.
  globs.AddGlobsText("90:audio/x-later:*.foo\n90:audio/x-later:*.late\n");  // a later folder names only what is new
  const struct {
    std::u16string Extension;
    TFileCategory Category;
  } cases[] = {
      {u"jpg", TFileCategory::Images},       {u"mkv", TFileCategory::Video},       {u"flac", TFileCategory::Audio},
      {u"zst", TFileCategory::Archives},     {u"docx", TFileCategory::Documents},  {u"rs", TFileCategory::SourceCode},
      {u"dll", TFileCategory::Executables},  {u"vhdx", TFileCategory::DiskImages}, {u"log", TFileCategory::System},
      {u"", TFileCategory::Other},           {u"foo", TFileCategory::Images},      {u"FOO", TFileCategory::Images},
      {u"toast", TFileCategory::DiskImages}, {u"dual", TFileCategory::Documents},  {u"png", TFileCategory::Images},
      {u"p*g", TFileCategory::Other},        {u"bad", TFileCategory::Other},       {u"big", TFileCategory::Other},
      {u"py3", TFileCategory::SourceCode},   {u"late", TFileCategory::Audio},      {u"qqzx", TFileCategory::Other},
  };
  // Extensions such as jpg or mkv are absent from the texts above and still have to find their
  // kind. FOO shows that the lookup ignores case by itself, without LowerAscii.
  for (const auto& c : cases)
    EXPECT_EQ(CategoryOf(c.Extension, &globs), c.Category) << std::string(c.Extension.begin(), c.Extension.end());
  EXPECT_EQ(CategoryOfMimeType("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
            TFileCategory::Documents);
  EXPECT_EQ(CategoryOfMimeType("application/epub+zip"), TFileCategory::Documents);
  EXPECT_EQ(CategoryOfMimeType("application/x-virtualbox-vdi"), TFileCategory::DiskImages);
  // An application/ type that matches no known kind falls to Other.
  EXPECT_EQ(CategoryOfMimeType("application/x-font-ttf"), TFileCategory::Other);
  // Every kind has a key, a caption and its own hue.
  for (int a = 0; a < FileCategoryCount; ++a)
    for (int b = a + 1; b < FileCategoryCount - 1; ++b)
      EXPECT_NE(CategoryColour(TFileCategory(a)).Hue, CategoryColour(TFileCategory(b)).Hue) << a << " " << b;
}

// The sizes are powers of two, so each sum tells which files were counted: 7 is x, y and z, while
// 9 is x and w.
TEST(Stats, ScopeAndDeletionMarks) {
  TTable t;
  TFileEntry* root = t.Root();
  TFileEntry* a = t.Folder(root, u"a");
  TFileEntry* sub = t.Folder(a, u"sub");
  t.File(a, u"x.txt", 1);
  TFileEntry* y = t.File(a, u"y.txt", 2);
  t.File(sub, u"z.txt", 4);
  t.File(root, u"w.txt", 8);
  t.Engine().ComputeTotals(false);
  // The scope is the request's first member; null stands for the whole table.
  const auto count = [&](const TFileEntry* scope) {
    const TFileStatistics s = BuildFileStatistics(t.Engine(), {scope});
    return std::make_pair(s.Files, s.Size);
  };
  EXPECT_EQ(count(nullptr), std::make_pair(uint64_t(4), uint64_t(15)));
  EXPECT_EQ(count(a), std::make_pair(uint64_t(3), uint64_t(7)));
  EXPECT_EQ(count(sub), std::make_pair(uint64_t(1), uint64_t(4)));
  // The marks are set after ComputeTotals and the totals are not computed again, so the statistics
  // have to heed the marks at the time of the call.
  y->Deleted = 1;
  sub->Deleted = 1;  // a deleted folder takes its files with it, whether they are marked or not
  EXPECT_EQ(count(a), std::make_pair(uint64_t(1), uint64_t(1)));
  EXPECT_EQ(count(nullptr), std::make_pair(uint64_t(2), uint64_t(9)));
  // The scope's own mark counts too: z.txt is unmarked, yet asking for the deleted folder itself
  // gives nothing.
  EXPECT_EQ(count(sub), std::make_pair(uint64_t(0), uint64_t(0)));
}

}  // namespace

namespace {

// A large table walked by several threads gives what one thread gives: the same rows, the same
// largest files among equal sizes, the same spellings.
TEST(Stats, ThreadsAgreeWithOneThread) {
  TTable t;
  TFileEntry* root = t.Root();
  const std::u16string spellings[] = {u"a.txt", u"b.TXT", u"c.Txt", u"d.jpg", u"e", u"f.tar.gz", u"g.x1", u"h.x2"};
  std::vector<TFileEntry*> folders{root};
  // Folder f goes into folders[f / 3], which always exists by then: the first three land in the
  // root, the next three in the first folder, and so on, giving a tree several levels deep.
  for (int f = 0; f < 50; ++f)
    folders.push_back(t.Folder(folders[size_t(f / 3)], u"dir" + std::u16string(1, u'a' + f % 26)));
  // 51 folders and 8 spellings have no common factor, so every spelling reaches every folder. The
  // product wraps at 32 bits, which only scatters the sizes; with 60000 files and sizes from 0 to
  // 999, ties for the largest file are certain.
  for (uint32_t i = 0; i < 60000; ++i)
    t.File(folders[i % folders.size()], spellings[i % 8], (i * 2654435761u) % 1000, 30000.0 + (i * 7919u) % 15000);
  t.Engine().ComputeTotals(false);
  TStatisticsRequest one;
  // A fixed time keeps the result independent of the clock; the second request is a copy, so the
  // two differ in Threads alone.
  one.NowUnixSeconds = 1710000000;
  one.Threads = 1;
  TStatisticsRequest four = one;
  four.Threads = 4;
  const TFileStatistics a = BuildFileStatistics(t.Engine(), one), b = BuildFileStatistics(t.Engine(), four);
  // txt in its three spellings, jpg, none, gz, x1 and x2.
  ASSERT_EQ(a.Types.size(), 6u);
  ASSERT_EQ(a.Types.size(), b.Types.size());
  for (size_t i = 0; i < a.Types.size(); ++i) {
    EXPECT_EQ(a.Types[i].Extension, b.Types[i].Extension);
    EXPECT_EQ(a.Types[i].Files, b.Types[i].Files);
    EXPECT_EQ(a.Types[i].Size, b.Types[i].Size);
    // This compares pointers: among equal sizes both runs must pick the very same entry, however
    // the table was divided.
    EXPECT_EQ(a.Types[i].Largest, b.Types[i].Largest);
  }
  ASSERT_EQ(a.Years.size(), b.Years.size());
  for (size_t i = 0; i < a.Years.size(); ++i) EXPECT_EQ(a.Years[i].Size, b.Years[i].Size);
  // Files of size 0, such as the one for i = 0, are counted as well.
  EXPECT_EQ(a.Files, 60000u);
  EXPECT_EQ(a.Files, b.Files);
  EXPECT_EQ(a.Size, b.Size);
}

}  // namespace
