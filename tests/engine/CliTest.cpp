// tarvelo-cli as scripts use it: exact TSV and export lines, exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <filesystem>

#include "RecordBuilder.h"
#include "TestShell.h"

using namespace tarvelo::test;

namespace {

// Runs the command line, its standard error into Out as well (standard output too, unless
// `output` sends it elsewhere); one that does not end within its time gives status 124.
TRun Cli(const std::string& arguments, const std::string& prefix = "", const std::string& output = "") {
  return RunShell("timeout 20 " + prefix + TARVELO_CLI + " " + arguments + " 2>&1" + output);
}

TEST(Cli, ScanTsvEscapesNamesAndKeepsTheSeparator) {
  const TRun run = Cli("scan " + Quote(OddNamesDump()) + " --depth -1 --format tsv");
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

  const TRun top = Cli("scan " + Quote(OddNamesDump()) + " --depth 1 --top 2 --format tsv");
  ASSERT_EQ(top.Status, 0);
  EXPECT_EQ(std::count(top.Out.begin(), top.Out.end(), '\n'), 3);
}

TEST(Cli, FilesSearchAndCap) {
  const auto dump = Quote(OddNamesDump());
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
  const TRun run = Cli("export " + Quote(OddNamesDump()) + " -o " + Quote(out));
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
  EXPECT_EQ(Cli("export " + Quote(OddNamesDump())).Out, text);    // the same to standard output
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
  const TRun unwritable = Cli("export " + Quote(OddNamesDump()) + " -o /nonexistent/dir/files.txt");
  EXPECT_EQ(unwritable.Status, 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Cli, SourcesThatAreNotFilesFailAtOnce) {
  const auto fifo = TempDir() / "source.fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string pipe = fifo.string();
  struct TCase {
    std::string Arguments, Message;
  };
  const TCase cases[] = {
      {Quote(fifo), pipe + " is a named pipe (FIFO), not a folder, a file or a block device"},
      {Quote(fifo) + " --source-kind dump", "it is a named pipe (FIFO), not a file or a block device"},
      {Quote(fifo) + " --source-kind volume", "Could not open volume " + pipe + ", Error: it is a named pipe"},
      {Quote(fifo) + " --source-kind folder", "Could not read the folder " + pipe + ": Not a directory"},
      {"/dev/zero", "/dev/zero is a character device, not a folder, a file or a block device"},
      {"/dev/zero --source-kind dump",
       "Cannot open file \"/dev/zero\": it is a character device, not a file or a block device"},
      {"/dev/urandom --source-kind volume", "Error: it is a character device"},
      {"/proc/self/status", "No MFT record could be read from /proc/self/status"},
  };
  for (const TCase& c : cases) {
    const TRun run = Cli("scan " + c.Arguments);
    EXPECT_EQ(run.Status, 1) << c.Arguments << ": " << run.Out;
    EXPECT_TRUE(Contains(run.Out, c.Message)) << c.Arguments << ": " << run.Out;
  }
}

TEST(Cli, FailuresNeverLookLikeResults) {
  const auto folder = TempDir() / "cli-failures";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto missing = folder / "missing";
  const auto empty = WriteDump("zeros.MFT", std::vector<std::vector<uint8_t>>(10, std::vector<uint8_t>(1024, 0)));
  // Records in use, but nameless system records that are no entries.
  const auto nameless = WriteDump("nameless.MFT", std::vector<std::vector<uint8_t>>(5, TRecordBuilder(1).Build()));
  struct TCase {
    std::string Arguments, Message;
  };
  const TCase cases[] = {
      {Quote(missing), "Cannot open " + missing.string() + ": No such file or directory"},
      // A scan that fails says Error:, whatever its source.
      {Quote(missing) + " --source-kind folder",
       "Error: Could not read the folder " + missing.string() + ": No such file or directory"},
      {Quote(empty) + " --source-kind folder",
       "Error: Could not read the folder " + empty.string() + ": Not a directory"},
      {Quote(empty), "No MFT record could be read from " + empty.string()},
      {Quote(nameless), "No file or folder could be found in " + nameless.string()},
  };
  for (const TCase& c : cases) {
    const TRun run = Cli("scan " + c.Arguments);
    EXPECT_EQ(run.Status, 1) << c.Arguments << ": " << run.Out;
    EXPECT_EQ(run.Out, "tarvelo-cli: " + c.Message + "\n") << c.Arguments;
  }

  // Folders below the root that cannot be read stay in the table and are counted; a root that
  // cannot be read is an error. Root reads everything: the scans run as nobody.
  const auto tree = folder / "tree";
  for (const char* sub : {"locked", "open/also-locked", "open/fine"}) std::filesystem::create_directories(tree / sub);
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  std::filesystem::permissions(TempDir(), std::filesystem::perms(0755));
  std::filesystem::permissions(tree / "locked", std::filesystem::perms::none);
  std::filesystem::permissions(tree / "open/also-locked", std::filesystem::perms::none);
  const std::string asNobody = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const TRun partial = Cli("scan " + Quote(tree) + " --depth -1 --format tsv", asNobody);
  EXPECT_EQ(partial.Status, 0) << partial.Out;
  const auto lines = Lines(partial.Out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "tarvelo-cli: 2 folders could not be read");
  EXPECT_EQ(lines.size(), 1u + 5u);  // the root, locked, open and its two folders
  const TRun locked = Cli("scan " + Quote(tree / "locked"), asNobody);
  EXPECT_EQ(locked.Status, 1);
  EXPECT_EQ(locked.Out,
            "tarvelo-cli: Error: Could not read the folder " + (tree / "locked").string() + ": Permission denied\n");
  std::filesystem::permissions(tree / "locked", std::filesystem::perms(0755));
  std::filesystem::permissions(tree / "open/also-locked", std::filesystem::perms(0755));
}

// Root; folders A (files of 10 and 20 bytes) and B (a file of 3 bytes); a file of 1 byte.
std::filesystem::path SmallTree() {
  auto r = SystemRecords();
  r.push_back(FolderRecord(5, u"A"));      // 24
  r.push_back(FolderRecord(5, u"B"));      // 25
  r.push_back(FileRecord(24, u"a1", 10));  // 26
  r.push_back(FileRecord(24, u"a2", 20));  // 27
  r.push_back(FileRecord(25, u"b1", 3));   // 28
  r.push_back(FileRecord(5, u"c", 1));     // 29
  return WriteDump("small.MFT", r);
}

TEST(Cli, DepthAndTopHideWholeSubtrees) {
  // In tree order: root, A, a2, a1, B, b1, $MFT, ..., c. Hidden folders take their whole
  // subtree with them, and nothing after it.
  struct TCase {
    std::string Options;
    std::vector<std::string> Paths;
  };
  const TCase cases[] = {
      {"--depth 0", {"C:\\"}},
      {"--depth 1 --top 2", {"C:\\", "C:\\A", "C:\\B"}},
      {"--depth -1 --top 1", {"C:\\", "C:\\A", "C:\\A\\a2"}},
      {"--depth -1 --top 2", {"C:\\", "C:\\A", "C:\\A\\a2", "C:\\A\\a1", "C:\\B", "C:\\B\\b1"}},
  };
  for (const TCase& c : cases) {
    const TRun run = Cli("scan " + Quote(SmallTree()) + " --format tsv " + c.Options);
    ASSERT_EQ(run.Status, 0) << run.Out;
    std::vector<std::string> paths;
    for (const std::string& line : Lines(run.Out)) paths.push_back(line.substr(line.rfind('\t') + 1));
    EXPECT_EQ(paths, c.Paths) << c.Options;
  }
}

TEST(Cli, Details) {
  // Values beyond the option's type are bad values, not wrapped ones.
  for (const char* option : {"--depth 4294967296", "--depth 2147483648", "--top 99999999999999999999", "--max -1"}) {
    const TRun run = Cli("scan x " + std::string(option));
    EXPECT_EQ(run.Status, 2) << option;
    EXPECT_TRUE(Contains(run.Out, "bad value for ")) << option << ": " << run.Out;
  }
  // Unknown times are 1601-01-01: the root of a folder scan without files, and a root that is
  // only known as the parent of other records (record 5 not in use); the latter holds entries,
  // so it is a folder.
  const auto emptyFolder = TempDir() / "empty-folder";
  std::filesystem::create_directories(emptyFolder);
  const TRun folderRoot = Cli("scan " + Quote(emptyFolder) + " --format tsv");
  EXPECT_EQ(folderRoot.Out, "0\td\t0\t0\t0\t0\t1601-01-01T00:00:00.000Z\t0x0\t" + emptyFolder.string() + "\n");
  auto r = SystemRecords();
  r[5] = TRecordBuilder(2).FileName(Ref(5, 5), u".").Build();  // not in use
  const TRun placeholder = Cli("scan " + Quote(WriteDump("no-root.MFT", r)) + " --depth 0 --format tsv");
  EXPECT_EQ(placeholder.Out, "0\td\t0\t25176\t5\t0\t2020-01-02T03:04:05.678Z\t0x0\t\n");
  // Output that cannot be written is an error, also when the failed write happened early.
  const TRun full = Cli("scan '" TARVELO_NTFS_FIXTURES_DIR "/basic.mft' --depth -1 --format tsv", "", " >/dev/full");
  EXPECT_EQ(full.Status, 1);
  EXPECT_EQ(full.Out, "tarvelo-cli: Cannot write the output: No space left on device\n");
}

// Names as a terminal or a script would get them: each control character escaped, in the text
// output as in TSV, so that no name can send the terminal a control sequence.
TEST(Cli, ControlCharactersInNamesAreEscaped) {
  const auto folder = TempDir() / "control-names";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  struct TName {
    std::string Name, Shown;
  };
  const TName names[] = {
      {"esc\x1b[31mred", "esc\\x1b[31mred"},
      {"bell\a", "bell\\x07"},
      {"del\x7f", "del\\x7f"},
      {"new\nline", "new\\nline"},
      {"tab\there", "tab\\there"},
      {"csi\xc2\x9b"
       "1m",
       "csi\\xc2\\x9b1m"},  // U+009B, the one-character form of ESC [
      {"back\\slash", "back\\\\slash"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 as it is
  };
  for (const TName& n : names) WriteAll(folder / n.Name, "x");
  for (const char* command : {"scan", "files"}) {
    for (const char* format : {"text", "tsv"}) {
      const std::string what = std::string(command) + " --format " + format;
      const TRun run = Cli(std::string(command) + " " + Quote(folder) + " --format " + format);
      ASSERT_EQ(run.Status, 0) << what << ": " << run.Out;
      for (const TName& n : names) {
        EXPECT_TRUE(Contains(run.Out, "/" + n.Shown + "\n") || Contains(run.Out, " " + n.Shown + "\n"))
            << what << ": " << n.Shown;
      }
      for (const char c : run.Out) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE((byte >= 0x20 && byte != 0x7F) || c == '\n' || (c == '\t' && std::string(format) == "tsv"))
            << what << ": byte " << int(byte);
      }
      EXPECT_FALSE(Contains(run.Out, "\xc2\x9b")) << what;
    }
  }
}

TEST(Cli, ByteCountsArePrintedExactly) {
  // The largest size a file can have: a double on the way would make its last digit 8.
  const auto source = TempDir() / "largest.json";
  WriteAll(source, R"([1,2,{"progname":"test","progver":"1","timestamp":0},[{"name":"/r"},)"
                   R"({"name":"huge","asize":9223372036854775807}]])");
  const TRun run = Cli("scan " + Quote(source) + " --units bytes");
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "9,223,372,036,854,775,807                            huge\n")) << run.Out;
  const TRun tsv = Cli("files " + Quote(source) + " --format tsv");
  EXPECT_EQ(tsv.Out.substr(0, 20), "9223372036854775807\t") << tsv.Out;
  EXPECT_FALSE(Contains(run.Out, "largest countable size")) << run.Out;

  // Three of them: the root's total stops at the largest 64-bit count, and a warning says so.
  const auto three = TempDir() / "three-largest.json";
  WriteAll(three, R"([1,2,{"progname":"test","progver":"1","timestamp":0},[{"name":"/r"},)"
                  R"({"name":"a","asize":9223372036854775807},{"name":"b","asize":9223372036854775807},)"
                  R"({"name":"c","asize":9223372036854775807}]])");
  const TRun saturated = Cli("scan " + Quote(three) + " --units bytes");
  ASSERT_EQ(saturated.Status, 0) << saturated.Out;
  EXPECT_TRUE(Contains(saturated.Out, "tarvelo-cli: some folder totals exceed the largest countable size"))
      << saturated.Out;
  EXPECT_TRUE(Contains(saturated.Out, "18,446,744,073,709,551,615 ")) << saturated.Out;
}

TEST(Cli, AnExportIntoTheScannedFolderListsOnlyWhatWasThere) {
  const auto folder = TempDir() / "export-here";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "sub");
  WriteAll(folder / "sub/file.txt", "x");
  for (const char* format : {"lines", "ncdu"}) {
    const auto target = folder / (std::string("list.") + format);
    const TRun run = Cli("export " + Quote(folder) + " --format " + format + " -o " + Quote(target));
    ASSERT_EQ(run.Status, 0) << run.Out;
    const std::string list = ReadAll(target);
    EXPECT_TRUE(Contains(list, "file.txt")) << format;
    EXPECT_FALSE(Contains(list, ".tmp")) << format << ": " << list;
  }
  // The target is still checked before the scan: a bad one is the error, not the source.
  const auto missing = folder / "no-such-folder" / "list.txt";
  const TRun bad = Cli("export " + Quote(folder / "missing.MFT") + " --source-kind dump -o " + Quote(missing));
  EXPECT_EQ(bad.Status, 1);
  EXPECT_EQ(bad.Out, "tarvelo-cli: Cannot create " + missing.string() + ": No such file or directory\n");
}

}  // namespace
