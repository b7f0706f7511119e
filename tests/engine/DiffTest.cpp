// tarvelo-cli diff on real trees before and after a change, against an oracle made of find,
// awk, sort and join (diff-oracle.sh); its order and limits; two MFT dumps of one image before
// and after a folder was moved on its ntfs-3g mount.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "RecordBuilder.h"
#include "TestShell.h"

using namespace tarvelo::test;
namespace fs = std::filesystem;

namespace {

TRun RunDiff(const std::string& arguments) {
  return RunShell("timeout 20 " TARVELO_CLI " diff " + arguments + " 2>&1");
}

std::vector<std::string> OutputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A fresh folder for one case, emptied first.
fs::path CaseDir(const std::string& name) {
  const fs::path dir = TempDir() / ("diff-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct TDiffCase {
  const char* Name;
  const char* Before;  // shell commands run in the old tree
  const char* Change;  // run in a copy of it (cp -a keeps hard links), which becomes the new tree
};

// Sizes are written with head -c so that every file's bytes are known.
const TDiffCase DiffCases[] = {
    {"grown-shrunk", "mkdir -p a/b c && head -c 1000 /dev/zero >a/b/f && head -c 300 /dev/zero >c/g",
     "head -c 2500 /dev/zero >>a/b/f && truncate -s 100 c/g"},
    {"new-and-gone", "mkdir -p old/deep keep && head -c 70 /dev/zero >old/deep/x && head -c 5 /dev/zero >keep/k",
     "rm -r old && mkdir -p fresh/sub && head -c 900 /dev/zero >fresh/sub/y && : >fresh/empty"},
    {"renamed-folder", "mkdir -p photos/2023 && head -c 4000 /dev/zero >photos/2023/p.jpg && : >photos/0",
     "mv photos pictures"},
    {"case-only-rename", "mkdir Music && head -c 123 /dev/zero >Music/song && head -c 9 /dev/zero >Readme",
     "mv Music music && mv Readme README"},
    {"hard-links", "mkdir a b && head -c 5000 /dev/zero >a/big && head -c 10 /dev/zero >b/small",
     "ln a/big b/big-link && ln b/small b/small-link && rm a/big"},
    {"not-utf8-names", "mkdir $'caf\\xe9' && head -c 40 /dev/zero >$'caf\\xe9/\\xff\\xfe' && : >$'old\\x80'",
     "head -c 60 /dev/zero >>$'caf\\xe9/\\xff\\xfe' && rm $'old\\x80' && head -c 3 /dev/zero >$'new\\xc3'"},
    {"file-becomes-folder", "head -c 50 /dev/zero >thing && mkdir other && head -c 8 /dev/zero >other/o",
     "rm thing && mkdir thing && head -c 20 /dev/zero >thing/inner && rm -r other && head -c 8 /dev/zero >other"},
    {"empty-before", "", "mkdir -p x/y && head -c 77 /dev/zero >x/y/z && head -c 1 /dev/zero >top"},
    {"empty-after", "mkdir -p x/y && head -c 77 /dev/zero >x/y/z && head -c 1 /dev/zero >top", "rm -r ./*"},
    {"unchanged", "mkdir -p x && head -c 10 /dev/zero >x/f", ":"},
};

TEST(Diff, FolderTreesAgainstFindSortAndJoin) {
  for (const TDiffCase& c : DiffCases) {
    SCOPED_TRACE(c.Name);
    const fs::path dir = CaseDir(c.Name);
    const fs::path before = dir / "before", after = dir / "after";
    fs::create_directory(before);
    ASSERT_EQ(RunShell("cd " + Quote(before) + " && bash -c " + Quote(c.Before)).Status, 0);
    ASSERT_EQ(RunShell("cp -a " + Quote(before) + " " + Quote(after)).Status, 0);
    ASSERT_EQ(RunShell("cd " + Quote(after) + " && bash -c " + Quote(c.Change)).Status, 0);

    const std::string sorted = " | LC_ALL=C sort";
    const TRun oracle =
        RunShell("bash '" TARVELO_TEST_SOURCE_DIR "/diff-oracle.sh' " + Quote(before) + " " + Quote(after) + sorted);
    ASSERT_EQ(oracle.Status, 0);
    const TRun run = RunShell(TARVELO_CLI " diff " + Quote(before) + " " + Quote(after) +
                              " --depth -1 --format tsv | LC_ALL=C awk -F'\\t' '$4 != \"same\"'" + sorted);
    EXPECT_EQ(run.Out, oracle.Out);
    // The root is listed always, as "same" when nothing changed.
    const TRun root = RunDiff(Quote(before) + " " + Quote(after) + " --depth 0 --format tsv");
    ASSERT_EQ(OutputLines(root.Out).size(), 1u) << root.Out;
    EXPECT_EQ(OutputLines(root.Out)[0].substr(OutputLines(root.Out)[0].rfind('\t') + 1), after.string());
  }
}

TEST(Diff, LargestChangeFirstAndTheLimits) {
  const fs::path dir = CaseDir("order");
  ASSERT_EQ(RunShell("cd " + Quote(dir) +
                     " && mkdir -p old/a old/b old/c && head -c 100 /dev/zero >old/a/f && head -c 9000 /dev/zero "
                     ">old/b/f && cp -a old new && head -c 500 /dev/zero >>new/a/f && rm new/b/f && "
                     "head -c 2000 /dev/zero >new/c/f && head -c 1 /dev/zero >new/b/tiny")
                .Status,
            0);
  const std::string both = Quote(dir / "old") + " " + Quote(dir / "new");
  const std::string newRoot = (dir / "new").string();
  const TRun all = RunDiff(both + " --format tsv");
  EXPECT_EQ(all.Status, 0);
  EXPECT_EQ(all.Out, "-6499\t9100\t2601\tshrunk\t" + newRoot + "\n" +     // the root
                         "-8999\t9000\t1\tshrunk\t" + newRoot + "/b\n" +  // |-8999| first
                         "2000\t0\t2000\tgrown\t" + newRoot + "/c\n" +    //
                         "500\t100\t600\tgrown\t" + newRoot + "/a\n");
  EXPECT_EQ(OutputLines(RunDiff(both + " --format tsv --top 1").Out).size(), 2u);
  EXPECT_EQ(
      OutputLines(RunDiff(both + " --format tsv --depth -1 --top 1").Out),
      (std::vector<std::string>{"-6499\t9100\t2601\tshrunk\t" + newRoot, "-8999\t9000\t1\tshrunk\t" + newRoot + "/b",
                                "-9000\t9000\t0\tgone\t" + newRoot + "/b/f"}));
  // Below 1K of change only the folders that lead to larger ones stay; b/tiny goes.
  const TRun big = RunDiff(both + " --format tsv --depth -1 --min-change 1k");
  EXPECT_EQ(OutputLines(big.Out).size(), 5u) << big.Out;  // root, b, b/f, c, c/f
  EXPECT_EQ(big.Out.find("tiny"), std::string::npos);
  EXPECT_EQ(big.Out.find(newRoot + "/a"), std::string::npos);
  // Text: signed sizes, names indented under their folder.
  const TRun text = RunDiff(both + " --units bytes");
  EXPECT_NE(text.Out.find("   -8,999          9,000 "), std::string::npos) << text.Out;
  EXPECT_NE(text.Out.find("   +2,000              0 "), std::string::npos) << text.Out;
  EXPECT_NE(text.Out.find("grown     c/\n"), std::string::npos) << text.Out;

  EXPECT_EQ(RunDiff(Quote(dir / "old")).Status, 2);
  EXPECT_EQ(RunDiff(both + " --min-change lots").Status, 2);
  const TRun missing = RunDiff(Quote(dir / "old") + " " + Quote(dir / "missing"));
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Out.find("tarvelo-cli: "), std::string::npos);
}

// A folder moved and renamed on the ntfs-3g mount of one image: in the MFT dumps before and after,
// its record and sequence number say it is the same folder, so it is one item that moved, and
// what lies in it compares with what lay in it before. The same scans as ncdu exports carry no
// record numbers: there it is one folder gone and one new.
TEST(Diff, FolderMovedOnAnNtfsImageMatchesByRecord) {
  if (::geteuid() != 0 || RunShell("command -v mkntfs && command -v ntfs-3g && test -c /dev/fuse").Status != 0)
    GTEST_SKIP() << "needs root, mkntfs, ntfs-3g and FUSE";
  const fs::path dir = CaseDir("ntfs-move");
  const std::string script = R"(set -e
mount_img() { ntfs-3g -o no_detach img mnt & pid=$!; for i in $(seq 100); do mountpoint -q mnt && return 0; sleep 0.1; done; return 1; }
unmount_img() { umount mnt; wait $pid; }
truncate -s 8M img && mkntfs -F -Q -q img && mkdir mnt
mount_img
mkdir -p mnt/data/photos/2023 mnt/archive && head -c 5000 /dev/zero >mnt/data/photos/2023/a.jpg && head -c 100 /dev/zero >mnt/data/note
unmount_img
"$CLI" dump-mft img -o before.MFT
mount_img
mv mnt/data/photos mnt/archive/pictures && head -c 300 /dev/zero >>mnt/archive/pictures/2023/a.jpg && rm mnt/data/note
unmount_img
"$CLI" dump-mft img -o after.MFT
"$CLI" export before.MFT --format ncdu -o before.json && "$CLI" export after.MFT --format ncdu -o after.json)";
  ASSERT_EQ(RunShell("cd " + Quote(dir) + " && CLI=" TARVELO_CLI " bash -c " + Quote(script) + " >log 2>&1").Status, 0)
      << ReadAll(dir / "log");
  const TRun dumps = RunDiff(Quote(dir / "before.MFT") + " " + Quote(dir / "after.MFT") + " --depth -1 --format tsv");
  EXPECT_EQ(dumps.Status, 0);
  const std::vector<std::string> lines = OutputLines(dumps.Out);
  const std::vector<std::string> expected = {"5300\t0\t5300\tgrown\tC:\\archive",
                                             "300\t5000\t5300\tmoved\tC:\\archive\\pictures",
                                             "300\t5000\t5300\tgrown\tC:\\archive\\pictures\\2023",
                                             "300\t5000\t5300\tgrown\tC:\\archive\\pictures\\2023\\a.jpg",
                                             "-5100\t5100\t0\tshrunk\tC:\\data",
                                             "-100\t100\t0\tgone\tC:\\data\\note"};
  ASSERT_EQ(lines.size(), expected.size() + 1) << dumps.Out;  // and the root, whose system files change too
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
  EXPECT_NE(RunDiff(Quote(dir / "before.MFT") + " " + Quote(dir / "after.MFT") + " --depth -1")
                .Out.find("(was C:\\data\\photos)"),
            std::string::npos);

  const TRun exports =
      RunDiff(Quote(dir / "before.json") + " " + Quote(dir / "after.json") + " --depth -1 --format tsv");
  EXPECT_NE(exports.Out.find("-5000\t5000\t0\tgone\tC:\\data\\photos\n"), std::string::npos) << exports.Out;
  EXPECT_NE(exports.Out.find("5300\t0\t5300\tnew\tC:\\archive\\pictures\n"), std::string::npos) << exports.Out;
  EXPECT_EQ(exports.Out.find("moved"), std::string::npos);
}

}  // namespace
