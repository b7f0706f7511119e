// Sizes on disk: a folder scan of a tree with a sparse, a preallocated, a hard-linked, an empty
// and a small file, its folder totals in both measures against du, the ncdu export and import
// of them, and tarvelo-cli --size.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "NcduExport.h"
#include "RemoveAt.h"
#include "ScanEngine.h"
#include "TestShell.h"
#include "TextConv.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using namespace tarvelo::test;

namespace {

class TSizesTree : public ::testing::Test {
protected:
  void SetUp() override {
    std::string path = (fs::temp_directory_path() / "tarvelo-sizes-XXXXXX").string();
    Root = ::mkdtemp(path.data());
    const std::string r = Quote(Root);
    const TRun made = RunShell("cd " + r +
                               " && mkdir a b c && truncate -s 1G a/sparse && printf hi > a/small && : > b/empty"
                               " && head -c 100000 /dev/zero > a/linked && ln a/linked b/l2 && ln a/linked c/l3"
                               " && ln a/linked c/l4 && { fallocate -l 1M b/prealloc 2>/dev/null || "
                               "head -c 1048576 /dev/zero > b/prealloc; } && echo ok");
    ASSERT_EQ(made.Out, "ok\n");
  }
  void TearDown() override { RemoveAt(AT_FDCWD, Root.c_str()); }

  // What du says a folder holds, less the folders' own blocks (the table counts files only),
  // every name of a hard link counted.
  uint64_t DuFiles(const std::string& relative, bool onDisk, bool linksOnce = false) const {
    const std::string p = Quote(Root.string() + relative);
    const std::string du = std::string(onDisk ? "du -B1 -s " : "du -b -s ") + (linksOnce ? "" : "-l ");
    const std::string own = onDisk ? "find " + p + " -type d -printf '%b\\n' | awk '{s+=$1*512} END {print s}'"
                                   : "find " + p + " -type d -printf '%s\\n' | awk '{s+=$1} END {print s}'";
    const TRun total = RunShell(du + p + " | cut -f1"), folders = RunShell(own);
    EXPECT_EQ(total.Status, 0);
    return std::stoull(total.Out) - std::stoull(folders.Out);
  }

  std::unique_ptr<TNTFS_FILES> Scan(bool collect) const {
    auto engine = TNTFS_FILES::CreateForFolder(ToUtf16(Root.string()));
    engine->CollectDiskSizes = collect;
    engine->Scan();
    EXPECT_FALSE(engine->Failed) << engine->ErrorMessage;
    engine->ComputeTotals(false);
    return engine;
  }

  static std::map<std::string, const TFileEntry*> ByPath(const TFileTable& table, const fs::path& root) {
    std::map<std::string, const TFileEntry*> paths;
    const size_t cut = root.string().size();
    for (const TFileEntry* e : table.Entries) paths[ToUtf8(table.FullPath(e)).substr(cut)] = e;
    return paths;
  }

  fs::path Root;
};

TEST_F(TSizesTree, FolderTotalsInBothMeasuresMatchDu) {
  auto engine = Scan(true);
  TFileTable& table = *engine;
  ASSERT_TRUE(table.DiskSizesKnown);
  auto paths = ByPath(table, Root);
  for (bool onDisk : {false, true, false}) {
    SCOPED_TRACE(onDisk ? "on disk" : "apparent");
    ASSERT_TRUE(table.MeasureSizes(onDisk));
    for (const char* folder : {"", "/a", "/b", "/c"}) {
      SCOPED_TRACE(folder);
      const TFileEntry* e = paths.at(folder);
      EXPECT_EQ(table.DiskSize(e), DuFiles(folder, true));
      EXPECT_EQ(table.ApparentSize(e), DuFiles(folder, false));
      EXPECT_EQ(e->TotalSize(), onDisk ? table.DiskSize(e) : table.ApparentSize(e));
    }
    // The sparse file takes (almost) nothing, the preallocated one all of its length.
    EXPECT_EQ(table.ApparentSize(paths.at("/a/sparse")), uint64_t(1) << 30);
    EXPECT_LT(table.DiskSize(paths.at("/a/sparse")), uint64_t(1) << 20);
    EXPECT_GE(table.DiskSize(paths.at("/b/prealloc")), uint64_t(1) << 20);
    EXPECT_EQ(table.DiskSize(paths.at("/b/empty")), 0u);
  }
}

// Links counted once: the four names of one file count at the first, as du counts them in one
// walk; the table of the whole tree against du -s of its root, in both measures.
TEST_F(TSizesTree, LinksOnceMatchDu) {
  auto engine = TNTFS_FILES::CreateForFolder(ToUtf16(Root.string()));
  engine->CollectDiskSizes = true;
  engine->CollectLinks = true;
  engine->Scan();
  ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
  engine->ComputeTotals(false);
  ASSERT_TRUE(engine->CountLinksOnce());
  auto paths = ByPath(*engine, Root);
  const TFileEntry* root = paths.at("");
  EXPECT_EQ(engine->ApparentSize(root), DuFiles("", false, true));
  EXPECT_EQ(engine->DiskSize(root), DuFiles("", true, true));
  ASSERT_TRUE(engine->MeasureSizes(true));
  EXPECT_EQ(root->TotalSize(), DuFiles("", true, true));
  // The first name by name in tree order holds the size; the others are marked.
  EXPECT_FALSE(paths.at("/a/linked")->OtherLinkName);
  for (const char* other : {"/b/l2", "/c/l3", "/c/l4"}) EXPECT_TRUE(paths.at(other)->OtherLinkName) << other;
  EXPECT_EQ(engine->DiskSize(paths.at("/c")), 0u);
  EXPECT_EQ(engine->DiskSize(paths.at("/c/l3")), engine->DiskSize(paths.at("/a/linked")));

  // Without the request, a folder scan does not know its links.
  auto each = Scan(true);
  EXPECT_FALSE(each->CountLinksOnce());
  EXPECT_EQ(each->DiskSize(ByPath(*each, Root).at("")), DuFiles("", true, false));
}

TEST_F(TSizesTree, WithoutTheRequestTheTableHasOneMeasure) {
  auto engine = Scan(false);
  EXPECT_FALSE(engine->DiskSizesKnown);
  EXPECT_FALSE(engine->MeasureSizes(true));
  const TFileEntry* root = ByPath(*engine, Root).at("");
  EXPECT_EQ(root->TotalSize(), DuFiles("", false));
  EXPECT_EQ(engine->DiskSize(root), root->TotalSize());
}

TEST_F(TSizesTree, NcduExportCarriesTheSizesOnDiskBothWays) {
  auto engine = Scan(true);
  ASSERT_TRUE(engine->MeasureSizes(true));  // the export writes both measures in either
  const fs::path json = Root.string() + ".json";
  std::FILE* out = std::fopen(json.c_str(), "wb");
  ASSERT_TRUE(out);
  ASSERT_TRUE(WriteNcduExport(*engine, out, {"test", 0}));
  std::fclose(out);
  const std::string text = ReadAll(json);
  EXPECT_NE(text.find("{\"name\":\"sparse\",\"asize\":1073741824,"), std::string::npos) << text;
  EXPECT_EQ(text.find("{\"name\":\"sparse\",\"asize\":1073741824,\"dsize\":1073741824"), std::string::npos);

  auto back = TNTFS_FILES::CreateForNcdu(json.string());
  back->CollectDiskSizes = true;
  back->Scan();
  fs::remove(json);
  ASSERT_FALSE(back->Failed) << back->ErrorMessage;
  back->ComputeTotals(false);
  auto before = ByPath(*engine, Root);
  auto after = ByPath(*back, Root);
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [path, e] : before) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(after.count(path));
    EXPECT_EQ(back->DiskSize(after[path]), engine->DiskSize(e));
    EXPECT_EQ(back->ApparentSize(after[path]), engine->ApparentSize(e));
  }
}

TEST_F(TSizesTree, CliSizeDiskSumsAndSortsOnDisk) {
  const std::string cli =
      std::string("timeout 20 ") + TARVELO_CLI + " scan " + Quote(Root) + " --depth -1 --format tsv";
  const TRun apparent = RunShell(cli), same = RunShell(cli + " --size apparent"), disk = RunShell(cli + " --size disk");
  ASSERT_EQ(disk.Status, 0) << disk.Out;
  EXPECT_EQ(apparent.Out, same.Out);
  std::istringstream lines(disk.Out);
  std::string first;
  std::getline(lines, first);
  EXPECT_NE(first.find("\t" + std::to_string(DuFiles("", true)) + "\t"), std::string::npos) << first;
  // Apparent: the sparse file is the largest of all; on disk, the smallest of its folder but the
  // empty file.
  const size_t sparse = disk.Out.find("/a/sparse"), small = disk.Out.find("/a/small");
  EXPECT_LT(small, sparse) << disk.Out;
  EXPECT_GT(apparent.Out.find("/a/small"), apparent.Out.find("/a/sparse"));
  EXPECT_NE(RunShell(cli + " --size bogus 2>/dev/null").Status, 0);
}

}  // namespace

namespace {

// An ncdu export's ino tells the names of one file: counted once on request, each otherwise;
// without the request the field is not read at all (any value passes, as before).
TEST(NcduLinks, InoNamesOneFile) {
  const fs::path json = fs::temp_directory_path() / ("tarvelo-links-" + std::to_string(::getpid()) + ".json");
  WriteAll(json,
           "[1,2,{\"progname\":\"t\",\"progver\":\"1\",\"timestamp\":0},\n"
           "[{\"name\":\"/r\"},[{\"name\":\"a\"},{\"name\":\"x\",\"asize\":700,\"ino\":42,\"nlink\":2}],"
           "[{\"name\":\"b\"},{\"name\":\"y\",\"asize\":700,\"ino\":42,\"nlink\":2},"
           "{\"name\":\"z\",\"asize\":5,\"ino\":-1.5}]]]\n");
  for (bool once : {false, true}) {
    SCOPED_TRACE(once ? "once" : "each");
    auto engine = TNTFS_FILES::CreateForNcdu(json.string());
    engine->CollectLinks = once;
    engine->Scan();
    if (once) {
      // The odd ino of z is read now, and refused.
      EXPECT_TRUE(engine->Failed);
      continue;
    }
    ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
    engine->ComputeTotals(false);
    EXPECT_EQ(engine->Directories.Find(5)->TotalSize(), 1405u);
  }
  WriteAll(json,
           "[1,2,{\"progname\":\"t\",\"progver\":\"1\",\"timestamp\":0},\n"
           "[{\"name\":\"/r\"},[{\"name\":\"a\"},{\"name\":\"x\",\"asize\":700,\"ino\":42,\"nlink\":2}],"
           "[{\"name\":\"b\"},{\"name\":\"y\",\"asize\":700,\"ino\":42,\"nlink\":2},"
           "{\"name\":\"z\",\"asize\":5,\"ino\":43}]]]\n");
  auto engine = TNTFS_FILES::CreateForNcdu(json.string());
  engine->CollectLinks = true;
  engine->Scan();
  fs::remove(json);
  ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
  engine->ComputeTotals(false);
  ASSERT_TRUE(engine->CountLinksOnce());
  EXPECT_EQ(engine->Directories.Find(5)->TotalSize(), 705u);
}

}  // namespace
