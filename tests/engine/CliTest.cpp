// tarvelo-cli as scripts use it: exact TSV and export lines, exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "RecordBuilder.h"

using namespace tarvelo::test;

namespace {

struct TRun {
  int Status;
  std::string Out;
};

TRun Cli(const std::string& arguments) {
  const std::string command = std::string(TARVELO_CLI) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string Quote(const std::filesystem::path& p) {
  std::string quoted = "'";
  quoted.append(p.string()).append("'");
  return quoted;
}

// Root, a folder "Odd\name" holding files with a tab, a newline and a carriage return in
// their names, and two files of equal size in the root.
std::filesystem::path OddDump() {
  auto r = SystemRecords();
  r.push_back(FolderRecord(5, u"Odd\\name"));                  // 24
  r.push_back(FileRecord(24, u"tab\there", 3000));             // 25
  r.push_back(FileRecord(24, u"line\nfeed\rreturn", 2000));    // 26
  r.push_back(FileRecord(5, u"caf\u00e9.mp3", 400));           // 27
  r.push_back(FileRecord(5, u"song.MP3", 400));                // 28
  return WriteDump("odd.MFT", r);
}

TEST(Cli, ScanTsvEscapesNamesAndKeepsTheSeparator) {
  const TRun run = Cli("scan " + Quote(OddDump()) + " --depth -1 --format tsv");
  ASSERT_EQ(run.Status, 0) << run.Out;
  std::istringstream lines(run.Out);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 11u) << run.Out;
  EXPECT_EQ(got[0], "0\td\t0\t30976\t9\t1\t2020-01-02T03:04:05.678Z\t0x16\tC:\\");
  EXPECT_EQ(got[1], "1\td\t0\t5000\t2\t0\t2020-01-02T03:04:05.678Z\t0x10\tC:\\Odd\\\\name");
  EXPECT_EQ(got[2], "2\tf\t3000\t3000\t0\t0\t2020-01-02T03:04:05.678Z\t0x20\tC:\\Odd\\\\name\\tab\\there");
  EXPECT_EQ(got[3], "2\tf\t2000\t2000\t0\t0\t2020-01-02T03:04:05.678Z\t0x20\tC:\\Odd\\\\name\\line\\nfeed\\rreturn");
  // Files of the root, larger first; equal sizes by name.
  EXPECT_EQ(got[4].substr(0, 10), "1\tf\t24576\t");  // $MFT
  EXPECT_NE(got[5].find("caf\xC3\xA9.mp3"), std::string::npos);
  EXPECT_NE(got[6].find("song.MP3"), std::string::npos);
  EXPECT_NE(got[10].find("$Volume"), std::string::npos);

  const TRun top = Cli("scan " + Quote(OddDump()) + " --depth 1 --top 2 --format tsv");
  ASSERT_EQ(top.Status, 0);
  EXPECT_EQ(std::count(top.Out.begin(), top.Out.end(), '\n'), 3);
}

TEST(Cli, FilesSearchAndCap) {
  const auto dump = Quote(OddDump());
  const std::string tab = "C:\\Odd\\\\name\\tab\\there", feed = "C:\\Odd\\\\name\\line\\nfeed\\rreturn",
                    cafe = "C:\\caf\xC3\xA9.mp3", song = "C:\\song.MP3";
  struct TCase {
    std::string Arguments;
    std::vector<std::string> Paths;
  };
  const TCase cases[] = {
      {"--search '*.mp3'", {cafe, song}},
      {"--search mp3 --match name", {cafe, song}},
      {"--search ODD --match path", {tab, feed}},
      {"--search ODD --match name", {}},
      {"--search 'tab*;*.MP3' --max 2", {tab, cafe}},
  };
  for (const TCase& c : cases) {
    const TRun run = Cli("files " + dump + " --format tsv " + c.Arguments);
    ASSERT_EQ(run.Status, 0) << run.Out;
    std::istringstream lines(run.Out);
    std::vector<std::string> paths;
    for (std::string line; std::getline(lines, line);) paths.push_back(line.substr(line.rfind('\t') + 1));
    EXPECT_EQ(paths, c.Paths) << c.Arguments;
  }
  const TRun first = Cli("files " + dump + " --format tsv --search tab --max 1");
  EXPECT_EQ(first.Out, "3000\t2020-01-02T03:04:05.678Z\t0x20\t" + tab + "\n");
}

TEST(Cli, ExportLines) {
  const auto out = TempDir() / "files.txt";
  const TRun run = Cli("export " + Quote(OddDump()) + " -o " + Quote(out));
  ASSERT_EQ(run.Status, 0) << run.Out;
  std::ifstream in(out, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string start =
      "               5                5            0 2 C:\\\r\n"
      "               5               18            1 2 C:\\Odd\\name\r\n"
      "              18               1A            2 0 C:\\Odd\\name\\line\nfeed\rreturn\r\n"
      "              18               19            3 0 C:\\Odd\\name\\tab\there\r\n"
      "               5                4            4 0 C:\\$AttrDef\r\n";
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 11 + 1);  // one name holds a CR itself
  EXPECT_EQ(Cli("export " + Quote(OddDump())).Out, text);  // the same to standard output
}

TEST(Cli, SourceKindDetectionAndOverride) {
  const std::string image = "'" TARVELO_NTFS_FIXTURES_DIR "/c512.img'";
  const std::string dump = "'" TARVELO_NTFS_FIXTURES_DIR "/c512.mft'";
  const TRun asVolume = Cli("scan " + image + " --depth 0 --format tsv");
  const TRun asDump = Cli("scan " + dump + " --depth 0 --format tsv");
  ASSERT_EQ(asVolume.Status, 0) << asVolume.Out;
  EXPECT_EQ(asVolume.Out, asDump.Out);  // an image is read as a volume, with the same results
  // Forced to be a dump, the image is read from its first byte as records: no volume's root.
  const TRun forced = Cli("scan " + image + " --source-kind dump --depth 0 --format tsv");
  EXPECT_EQ(forced.Status, 0);
  EXPECT_EQ(forced.Out.find("C:\\"), std::string::npos) << forced.Out;
  EXPECT_EQ(Cli("scan " + dump + " --source-kind volume").Status, 1);
}

TEST(Cli, ErrorsAndUsage) {
  EXPECT_EQ(Cli("").Status, 2);
  EXPECT_EQ(Cli("scan").Status, 2);
  EXPECT_EQ(Cli("frobnicate x").Status, 2);
  EXPECT_EQ(Cli("scan x --depth two").Status, 2);
  EXPECT_EQ(Cli("dump-mft x").Status, 2);
  const TRun missing = Cli("scan " + Quote(TempDir() / "missing.MFT") + " --source-kind dump");
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Out.find("missing.MFT"), std::string::npos);
  const TRun unwritable = Cli("export " + Quote(OddDump()) + " -o /nonexistent/dir/files.txt");
  EXPECT_EQ(unwritable.Status, 1);
}

}  // namespace
