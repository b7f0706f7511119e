// The ncdu JSON export and import: round trips of folder scans and fixture dumps, the files of
// the real readers and writers (Debian's ncdu and gdu, skipped where they are missing), and
// malformed input.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "DateTime.h"
#include "FileAttributes.h"
#include "NcduExport.h"
#include "NcduImport.h"
#include "NtfsFixtures.h"
#include "RecordBuilder.h"
#include "ScanEngine.h"
#include "TableBuilder.h"
#include "TestShell.h"
#include "NameText.h"
#include "TextConv.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// Runs a shell command line; standard error goes with standard output.
TRun Shell(const std::string& command) { return RunShell(command + " 2>&1"); }

bool Have(const char* program) { return Shell(std::string("command -v ") + program + " >/dev/null").Status == 0; }

// Scans and sums up, as every client does before using a table.
std::unique_ptr<TNTFS_FILES> Scanned(std::unique_ptr<TNTFS_FILES> engine) {
  // The totals are made from the scanned entries, so Scan has to come first. A failed scan is
  // reported with EXPECT because gtest's ASSERT macros cannot stand in a function that returns a
  // value.
  engine->Scan();
  EXPECT_FALSE(engine->Failed) << engine->ErrorMessage;
  engine->ComputeTotals(false);
  return engine;
}

std::unique_ptr<TNTFS_FILES> Import(const fs::path& path) { return Scanned(TNTFS_FILES::CreateForNcdu(path.string())); }

// The version and the time stamp are fixed, which lets a test compare the first line of the export
// byte for byte. Closing the file flushes it before a caller reads it back, and a second export
// under the same name replaces the first.
fs::path Export(TNTFS_FILES& engine, const std::string& name) {
  const fs::path path = TempDir() / name;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  EXPECT_TRUE(WriteNcduExport(engine, out, {"test", 1700000000}));
  std::fclose(out);
  return path;
}

// What the format carries of an entry, and the totals made from it.
struct TSeen {
  bool Folder;
  // Taken from attribute bit 0x400, the one the import sets for "notreg".
  bool NotRegular;
  uint64_t Size;
  // Whole seconds, so a fraction of a second in a scanned time plays no part in the comparison.
  int64_t Seconds;
  uint64_t TotalSize;
  uint32_t TotalFiles, TotalFolders;
  // Compares all the fields, so a field added here is checked by the round trips without further
  // code, but should also be added to the output operator below.
  bool operator==(const TSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TSeen& s) {
  return out << (s.Folder ? "folder" : "file") << (s.NotRegular ? " notreg" : "") << " size " << s.Size << " at "
             << s.Seconds << " totals " << s.TotalSize << "/" << s.TotalFiles << "/" << s.TotalFolders;
}

std::map<std::string, TSeen> Seen(const TNTFS_FILES& engine) {
  std::map<std::string, TSeen> seen;
  for (const TFileEntry* e : engine.Entries)
    seen[ToUtf8(engine.FullPath(e))] = {e->IsFolder(),    (e->Attributes & 0x400) != 0,
                                        e->Size(),        DateTimeToUnixSeconds(e->Modified),
                                        e->TotalSize(),   e->TotalFiles(),
                                        e->TotalFolders()};
  return seen;
}

void ExpectSameEntries(std::map<std::string, TSeen> original, const std::map<std::string, TSeen>& imported) {
  // Times before 1970 are not written: they come back unknown.
  const int64_t unknown = DateTimeToUnixSeconds(DateTime1601);
  for (auto& [path, s] : original)
    if (s.Seconds < 0) s.Seconds = unknown;
  EXPECT_EQ(original.size(), imported.size());
  for (const auto& [path, s] : original) {
    auto it = imported.find(path);
    if (it == imported.end()) {
      ADD_FAILURE() << "missing after the round trip: " << path;
      continue;
    }
    EXPECT_EQ(it->second, s) << path;
  }
}

// A folder tree with the names and kinds that the format has to carry.
fs::path MakeTree(const std::string& name) {
  const fs::path root = TempDir() / name;
  // Leftovers of an earlier run would make the creation of the hard link and the symbolic link
  // throw.
  fs::remove_all(root);
  fs::create_directories(root / "sub/deeper");
  fs::create_directories(root / "empty");
  WriteAll(root / "a.txt", "hello\n");
  WriteAll(root / "sub/deeper/big.bin", std::string(10000, 'x'));
  fs::create_hard_link(root / "a.txt", root / "sub/hard link");
  // The size of a symbolic link is the length of its target: "a.txt" gives the 5 bytes that the
  // round trip looks for.
  fs::create_symlink("a.txt", root / "link");
  // One name with a quote, a backslash, a tab, a newline, a byte that is not valid UTF-8 and a
  // control character that has no short JSON escape.
  WriteAll(root / std::string("q\"b\\c\tn\nx\xff\x01y"), "odd");
  // The second special character takes four bytes in UTF-8 and a surrogate pair in UTF-16, so both
  // conversions are exercised.
  WriteAll(root / "caf\xC3\xA9 \xF0\x9F\x98\x80.txt", "12");
  // The first quote stands at byte 33, after two full stretches of sixteen plain bytes, so the
  // escaping has to work late in a name too.
  WriteAll(root / "a name longer than sixteen bytes \"quoted\" late", "123");
  return root;
}

TEST(Ncdu, FolderScanRoundTrip) {
  const fs::path root = MakeTree("round-trip");
  auto scan = Scanned(TNTFS_FILES::CreateForFolder(ToUtf16(root.string())));
  EXPECT_GT(scan->AllocationUnit, 0u);
  const fs::path file = Export(*scan, "round-trip.json");
  const std::string json = ReadAll(file);
  // Names go out as their bytes, with JSON escapes only where JSON needs them.
  EXPECT_NE(json.find("\"q\\\"b\\\\c\\tn\\nx\xff\\u0001y\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"caf\xC3\xA9 \xF0\x9F\x98\x80.txt\""), std::string::npos);
  EXPECT_NE(json.find("\"a name longer than sixteen bytes \\\"quoted\\\" late\""), std::string::npos);
  EXPECT_NE(json.find("{\"name\":\"link\",\"asize\":5,"), std::string::npos);
  EXPECT_NE(json.find("\"notreg\":true"), std::string::npos);
  EXPECT_EQ(json.rfind("[1,2,{\"progname\":\"tarvelo\",\"progver\":\"test\",\"timestamp\":1700000000},\n", 0), 0u);

  auto imported = Import(file);
  EXPECT_EQ(imported->Kind(), TSourceKind::Ncdu);
  EXPECT_FALSE(imported->HasLiveFiles);  // its paths may start with "/", but lead nowhere
  EXPECT_EQ(imported->PathSeparator, u'/');
  ExpectSameEntries(Seen(*scan), Seen(*imported));
  // Numbered as a folder scan numbers them: the root 5, then 24 on in the file's order.
  EXPECT_EQ(imported->Entries[0]->RecordNumber(), 5u);
  EXPECT_EQ(imported->Entries[1]->RecordNumber(), 24u);
  EXPECT_EQ(imported->Entries.back()->RecordNumber(), 24 + imported->Entries.size() - 2);
}

// The export of a folder scan made without root's rights (in a child process when the tests
// run as root); empty when those rights cannot be given up.
std::string ExportWithoutRights(const fs::path& root) {
  auto exportTo = [&](std::FILE* out) {
    auto scan = Scanned(TNTFS_FILES::CreateForFolder(ToUtf16(root.string())));
    return WriteNcduExport(*scan, out, {"test", 0});
  };
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
    std::FILE* out = ::fdopen(fds[1], "wb");
    _exit(exportTo(out) && std::fclose(out) == 0 ? 0 : 1);
  }
  ::close(fds[1]);
  std::string json;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) json.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? json : std::string();
}

TEST(Ncdu, UnreadableFolderIsAReadError) {
  const fs::path root = TempDir() / "unreadable";
  fs::remove_all(root);
  fs::create_directories(root / "locked");
  WriteAll(root / "locked/secret.txt", "s");
  WriteAll(root / "open.txt", "o");
  fs::permissions(TempDir(), fs::perms(0755), fs::perm_options::add);
  fs::permissions(root, fs::perms(0755));
  fs::permissions(root / "locked", fs::perms::none);
  const std::string json = ExportWithoutRights(root);
  fs::permissions(root / "locked", fs::perms(0755));
  if (json.empty()) GTEST_SKIP() << "cannot give up root's rights here";
  const size_t locked = json.find("[{\"name\":\"locked\",");
  ASSERT_NE(locked, std::string::npos) << json;
  EXPECT_TRUE(json.substr(locked, json.find('\n', locked) - locked).ends_with("\"read_error\":true}],")) << json;
  WriteAll(TempDir() / "unreadable.json", json);
  auto imported = Import(TempDir() / "unreadable.json");
  for (const TFileEntry* e : imported->Entries)
    EXPECT_EQ((e->Flags & FlagUnreadable) != 0, ToUtf8(imported->FullPath(e)).ends_with("/locked"))
        << ToUtf8(imported->FullPath(e));
}

TEST(Ncdu, DumpRoundTripKeepsPathsSizesKindsTotalsAndHardLinks) {
  for (const char* image : {"basic", "c512"}) {
    SCOPED_TRACE(image);
    auto scan = Scanned(TNTFS_FILES::CreateForFile(NtfsImages + image + ".mft"));
    // The dump tells its cluster size through $MFT's own runs.
    EXPECT_EQ(scan->AllocationUnit, std::string(image) == "c512" ? 512u : 4096u);
    const fs::path file = Export(*scan, std::string(image) + ".json");
    auto imported = Import(file);
    // A dump's paths are Windows paths, unlike those of the folder scan above, and the import has
    // to tell the two kinds apart.
    EXPECT_EQ(imported->PathSeparator, u'\\');
    EXPECT_EQ(ToUtf8(imported->FullPath(imported->Entries[0])), "C:\\");
    ExpectSameEntries(Seen(*scan), Seen(*imported));
    if (std::string(image) == "basic") {
      // Record 91 has three names in two folders (two of them in one folder, which the table
      // keeps once): its entries say so.
      const std::string json = ReadAll(file);
      // 5000 bytes fill two clusters of 4096, hence 8192 on disk. The link count is 2 and not 3
      // because it counts the entries in the table.
      EXPECT_NE(json.find("{\"name\":\"hardlink.dat\",\"asize\":5000,\"dsize\":8192,"
                          "\"mtime\":1714979289,\"ino\":91,\"hlnkc\":true,\"nlink\":2}"),
                std::string::npos);
    }
  }
}

TEST(Ncdu, HardLinksOfRecordsFarApart) {
  // Record numbers too far apart for a bitmap (from a damaged MFT, say) are found all the same.
  TTable table;
  table.Engine().NumberedByRecord = true;  // as an MFT's table
  TFileEntry* root = table.Root();
  TFileEntry* a = table.Folder(root, u"a");
  TFileEntry* b = table.Folder(root, u"b");
  for (TFileEntry* folder : {a, b, root}) {
    const TFileEntry* x = table.File(folder, u"x", 3);
    TEntryFields fields;
    fields.Parent = x->Parent;
    fields.ParentRef = x->ParentRef();
    fields.SetSize(x->Size());
    fields.Modified = x->Modified;
    fields.Attributes = x->Attributes;
    fields.Flags = x->Flags;
    fields.RecordNumber = 5000000000;
    fields.Name = u"linked";
    fields.NameLength = 6;
    table.Engine().AddEntry(fields);
  }
  table.Engine().ComputeTotals(false);
  const std::string json = ReadAll(Export(table.Engine(), "far.json"));
  size_t linked = 0;
  for (size_t at = 0; (at = json.find("\"ino\":5000000000,\"hlnkc\":true,\"nlink\":3}", at)) != std::string::npos; ++at)
    ++linked;
  EXPECT_EQ(linked, 3u) << json;
  EXPECT_EQ(json.find("\"name\":\"x\",\"asize\":3,\"dsize\":4096,\"ino\""), std::string::npos);
}

TEST(Ncdu, LargeTablesAreWrittenInPiecesSideBySide) {
  // Enough entries for pieces made on several threads, with piece boundaries deep inside
  // folders: every folder must come back holding what it held.
  TTable table;
  TFileEntry* root = table.Root();
  for (int a = 0; a < 40; ++a) {
    TFileEntry* top = table.Folder(root, u"top" + ToUtf16(std::to_string(a)));
    for (int b = 0; b < 40; ++b) {
      TFileEntry* mid = table.Folder(top, u"mid" + ToUtf16(std::to_string(b)));
      TFileEntry* low = table.Folder(mid, u"low");
      for (int f = 0; f < 150; ++f) table.File(f % 2 ? mid : low, u"f" + ToUtf16(std::to_string(f)), a * b + f);
    }
  }
  table.Engine().ComputeTotals(false);
  auto imported = Import(Export(table.Engine(), "large.json"));
  ASSERT_EQ(imported->Entries.size(), table.Engine().Entries.size());
  std::map<std::string, std::pair<uint64_t, uint32_t>> original, again;
  for (const TFileEntry* e : table.Engine().Entries)
    if (e->IsFolder()) original[ToUtf8(table.Engine().FullPath(e))] = {e->TotalSize(), e->TotalFiles()};
  for (const TFileEntry* e : imported->Entries)
    if (e->IsFolder()) again[ToUtf8(imported->FullPath(e))] = {e->TotalSize(), e->TotalFiles()};
  EXPECT_TRUE(original == again);
}

TEST(Ncdu, DiskUsageOfMftEntries) {
  auto r = SystemRecords();
  r.push_back(FolderRecord(5, u"Docs"));            // 24
  r.push_back(FileRecord(24, u"small.txt", 100));   // resident: in the record itself
  r.push_back(FileRecord(24, u"large.bin", 5000));  // non-resident
  r.push_back(FileRecord(24, u"empty.bin", 0));
  auto scan = Scanned(TNTFS_FILES::CreateForFile(WriteDump("usage.MFT", r).string()));
  EXPECT_EQ(scan->AllocationUnit, 4096u);  // 24 KiB of $MFT in 6 clusters
  std::map<std::string, uint64_t> usage;
  for (const TFileEntry* e : scan->Entries) usage[ToUtf8(scan->FullPath(e))] = EstimatedDiskSize(*scan, e);
  EXPECT_EQ(usage["C:\\Docs"], 0u);
  EXPECT_EQ(usage["C:\\Docs\\small.txt"], 0u);
  EXPECT_EQ(usage["C:\\Docs\\large.bin"], 8192u);
  EXPECT_EQ(usage["C:\\Docs\\empty.bin"], 0u);
  EXPECT_EQ(usage["C:\\$MFT"], 24576u);
}

// Sum of "asize" over the entries that are not folders, read from the lines of an export as
// ncdu writes it (one entry per line, folders' own entries after a "[").
uint64_t FileBytesInNcduOutput(const std::string& json) {
  uint64_t sum = 0;
  std::istringstream lines(json);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '[') continue;
    if (size_t at = line.find("\"asize\":"); at != std::string::npos) sum += std::stoull(line.substr(at + 8));
  }
  return sum;
}

TEST(Ncdu, RealReadersAcceptTheExports) {
  if (!Have("ncdu") || !Have("gdu")) GTEST_SKIP() << "ncdu or gdu is not installed";
  auto image = Scanned(TNTFS_FILES::CreateForDrive(NtfsImages + "basic.img"));
  auto folder = Scanned(TNTFS_FILES::CreateForFolder(ToUtf16(MakeTree("readers").string())));
  for (TNTFS_FILES* engine : {image.get(), folder.get()}) {
    const uint64_t total = engine->Entries[0]->TotalSize();
    const fs::path file = Export(*engine, "readers.json");
    SCOPED_TRACE(engine->SourcePath);
    const fs::path out = TempDir() / "readers-ncdu.json";
    // ncdu 1.18 reports a malformed file on standard error but still exits with 0.
    const TRun ncdu = Shell("ncdu -0 -f " + Quote(file) + " -o " + Quote(out));
    ASSERT_EQ(ncdu.Status, 0) << ncdu.Out;
    EXPECT_EQ(ncdu.Out, "");
    EXPECT_EQ(FileBytesInNcduOutput(ReadAll(out)), total);
    const TRun gdu = Shell("gdu -n -a -f " + Quote(file));
    EXPECT_EQ(gdu.Status, 0) << gdu.Out;
    EXPECT_NE(gdu.Out.find(engine == image.get() ? "links" : "sub"), std::string::npos) << gdu.Out;

    // The acceptance means something: ncdu complains about the same file cut short.
    const std::string json = ReadAll(file);
    WriteAll(TempDir() / "cut.json", json.substr(0, json.size() / 2));
    EXPECT_NE(Shell("ncdu -0 -f " + Quote(TempDir() / "cut.json") + " -o /dev/null").Out, "");
  }
}

TEST(Ncdu, ExportsOfNcduAndGduImportToTheFolderScansTotals) {
  if (!Have("ncdu") || !Have("gdu")) GTEST_SKIP() << "ncdu or gdu is not installed";
  const fs::path root = MakeTree("writers");
  auto scan = Scanned(TNTFS_FILES::CreateForFolder(ToUtf16(root.string())));
  const TFileEntry* expected = scan->Entries[0];
  for (const std::string writer : {"ncdu -e -o", "gdu -n -o"}) {
    SCOPED_TRACE(writer);
    const fs::path file = TempDir() / "writer.json";
    const TRun run = Shell(writer + " " + Quote(file) + " " + Quote(root));
    ASSERT_EQ(run.Status, 0) << run.Out;
    auto imported = Import(file);
    ASSERT_FALSE(imported->Entries.empty());
    const TFileEntry* got = imported->Entries[0];
    EXPECT_EQ(ToUtf8(got->NameView()), root.string());
    EXPECT_EQ(got->TotalSize(), expected->TotalSize());
    EXPECT_EQ(got->TotalFiles(), expected->TotalFiles());
    EXPECT_EQ(got->TotalFolders(), expected->TotalFolders());
  }
}

TEST(Ncdu, WhatTheImportTakesFromEachEntry) {
  const std::string json =
      "[1,2,{\"progname\":\"x\",\"extra\":{\"a\":[1,{\"b\":null}]}},\n"
      "[{\"name\":\"C:\",\"asize\":4096,\"mtime\":86400},\n"
      " {\"name\":\"plain\",\"asize\":10,\"dsize\":4096,\"ino\":7,\"nlink\":2,\"hlnkc\":true,"
      "\"uid\":0,\"mode\":33188,\"future\":{\"x\":[[],{}],\"y\":-1.5e3},\"mtime\":1700000000},\n"
      " {\"name\":\"skipped\",\"asize\":999,\"excluded\":\"pattern\"},\n"
      " {\"name\":\"mnt\",\"excluded\":\"othfs\"},\n"
      " {\"name\":\"link\",\"asize\":7,\"notreg\":true},\n"
      " {\"name\":\"esc\\u00e9\\ud83d\\ude00\\udc80\",\"asize\":1},\n"
      " {\"name\":\"raw\xff\xfe\",\"asize\":2},\n"
      " [{\"name\":\"locked\",\"read_error\":true}],\n"
      " [{\"name\":\"d\",\"asize\":4096},{\"name\":\"f\",\"asize\":5,\"mtime\":-86400}]\n"
      "], \"a later addition\"]\n";
  WriteAll(TempDir() / "features.json", json);
  auto engine = Import(TempDir() / "features.json");
  std::map<std::string, const TFileEntry*> byPath;
  for (const TFileEntry* e : engine->Entries) byPath[ToUtf8(engine->FullPath(e))] = e;
  ASSERT_EQ(byPath.size(), 10u);
  const TFileEntry* root = byPath["C:\\"];
  ASSERT_TRUE(root);
  // Folders' own sizes do not count; excluded entries count with no size.
  EXPECT_EQ(root->TotalSize(), 10u + 7 + 1 + 2 + 5);
  EXPECT_EQ(root->TotalFiles(), 7u);
  EXPECT_EQ(root->TotalFolders(), 2u);
  EXPECT_EQ(root->Attributes, 0x10u);
  EXPECT_EQ(byPath["C:\\plain"]->Modified, UnixSecondsToDateTime(1700000000));
  EXPECT_EQ(byPath["C:\\plain"]->Attributes, 0u);
  EXPECT_EQ(byPath["C:\\skipped"]->Size(), 0u);
  EXPECT_EQ(byPath["C:\\mnt"]->Size(), 0u);
  EXPECT_EQ(byPath["C:\\link"]->Attributes, 0x400u);
  EXPECT_EQ(byPath["C:\\skipped"]->Modified, DateTime1601);  // no time given
  EXPECT_EQ(FormatIsoUtc(byPath["C:\\d\\f"]->Modified), "1969-12-31T00:00:00.000Z");
  // \u escapes become their characters, a lone surrogate U+FFFD; raw bytes stay those bytes.
  EXPECT_TRUE(byPath.count("C:\\esc\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD"));
  EXPECT_TRUE(byPath.count("C:\\raw\xff\xfe"));
  EXPECT_TRUE(byPath["C:\\locked"]->Flags & FlagUnreadable);

  // Exported again, what the table holds comes back out.
  const std::string again = ReadAll(Export(*engine, "features-again.json"));
  EXPECT_NE(again.find("[{\"name\":\"locked\",\"read_error\":true}]"), std::string::npos) << again;
  EXPECT_NE(again.find("{\"name\":\"link\",\"asize\":7,\"dsize\":4096,\"notreg\":true}"), std::string::npos);
  EXPECT_NE(again.find("{\"name\":\"raw\xff\xfe\",\"asize\":2,"), std::string::npos);
}

TEST(Ncdu, MalformedInputIsAClearErrorWithItsOffset) {
  const std::string head = "[1,2,{},[{\"name\":\"r\"}";
  std::string deepFolders = "[1,2,{},";
  for (int i = 0; i < 100000; ++i) deepFolders += "[{\"name\":\"d\"},";
  std::string deepValue = "[1,2,{},[{\"name\":\"r\",\"x\":" + std::string(100000, '[');
  struct TCase {
    std::string Bytes;
    std::string Error;
  };
  const TCase cases[] = {
      // Cut short anywhere, with the offset where the bytes ran out (a string: where it began).
      {"", "at byte 0: the file ends early"},
      {"\xEF\xBB", "at byte 2: the file ends early"},
      {head, "at byte 21: the file ends early"},
      {head + ",{\"name\":\"f\",\"asize\":12", "at byte 44: the file ends early"},
      {head + ",{\"name\":\"f\",\"asize\":", "at byte 42: the file ends early"},
      {head + ",{\"name\":\"f\",\"read_error\":tr", "at byte 49: the file ends early"},
      {head + ",{\"name\":\"f\\u00", "at byte 36: the file ends early"},
      {"[1,2,{},[{\"name\":\"never ends]]", "at byte 17: the file ends early, inside the string that starts here"},
      {deepFolders, "at byte 1400008: the file ends early"},  // deep, but read to the end
      {deepValue, "at byte 100025: the file ends early"},
      {"[1,10001,{},[{\"name\":\"r\"}]]", "at byte 3: the minor version is out of range"},
      {head + ",{\"name\":\"f\",\"asize\":18446744073709551616}]]", "at byte 42: asize is out of range"},
      {head + ",{\"name\":\"f\",\"asize\":-1}]]", "at byte 42: asize is negative"},
      {head + ",{\"name\":\"f\",\"asize\":1.5}]]", "at byte 42: asize is not a whole number"},
      {head + ",{\"name\":\"f\",\"mtime\":99999999999999999999}]]", "at byte 42: mtime is out of range"},
      {head + ",{\"asize\":1}]]", "at byte 22: an entry without a name"},
      {head + ",{\"name\":\"\"}]]", "at byte 30: an empty name"},
      // Below the root a name is one item of its folder, or the paths would lead elsewhere.
      {head + ",{\"name\":\".\"}]]", "at byte 30: the name \".\", which no item in a folder can have"},
      {head + ",[{\"name\":\"..\"}]]]", "at byte 31: the name \"..\", which no item in a folder can have"},
      {head + ",{\"name\":\"\\u002e\\u002e\"}]]", "at byte 30: the name \"..\", which no item"},
      {head + ",{\"name\":\"a/b\"}]]", "at byte 30: a name with a \"/\""},
      {head + ",{\"name\": \"..\\/..\\/etc\"}]]", "at byte 31: a name with a \"/\""},
      {head + ",{\"name\":\"a\\u0000b\"}]]", "at byte 30: a name with a zero character"},
      {head + ",{\"name\":\"a\tb\"}]]", "at byte 32: a control character inside a string"},
      {head + ",{\"name\":\"a\\qb\"}]]", "at byte 32: a bad escape in a string"},
      {head + ",[{\"asize\":1}]]]", "at byte 23: an entry without a name"},
      {head + ",[]]]", "at byte 23: an entry's object expected"},
      {head + ",7]]", "at byte 22: an entry or a folder expected"},
      {head + "]] x", "at byte 24: more bytes after the end of the export"},
      {"[1,2,{},{\"name\":\"r\"}]", "at byte 8: the root folder expected"},
      {"[1,2,[],[{\"name\":\"r\"}]]", "at byte 5: the metadata object expected"},
  };
  for (const TCase& c : cases) {
    const fs::path file = TempDir() / "bad.json";
    WriteAll(file, c.Bytes);
    const TRun run = Shell(std::string(TARVELO_CLI) + " scan " + Quote(file) + " --source-kind ncdu --depth 0");
    EXPECT_EQ(run.Status, 1) << c.Error << "\n" << run.Out.substr(0, 300);
    EXPECT_NE(run.Out.find("Invalid ncdu export " + c.Error), std::string::npos) << c.Bytes.substr(0, 80) << "\n"
                                                                                 << run.Out.substr(0, 300);
  }
}

TEST(Ncdu, EveryTruncationOfAnExportEndsEarly) {
  // A small export with every kind of value the writer puts out: numbers, literals, escapes,
  // nested folders; and the same after a byte order mark.
  TTable table;
  TFileEntry* root = table.Root(u"/r");
  TFileEntry* docs = table.Folder(root, u"Docs", 45000.5);
  table.File(docs, u"a \"b\"\x01.txt", 5000, 45001.25);
  table.File(root, u"link", 7)->Attributes |= AttrReparsePoint;
  table.Folder(docs, u"locked")->Flags |= FlagUnreadable;
  table.Engine().ComputeTotals(false);
  const std::string json = ReadAll(Export(table.Engine(), "whole.json"));
  ASSERT_NE(json.find("\"read_error\":true"), std::string::npos) << json;
  ASSERT_NE(json.find("\\u0001"), std::string::npos) << json;
  const fs::path file = TempDir() / "cut.json";
  for (const std::string& whole : {json, "\xEF\xBB\xBF" + json}) {
    for (size_t length = 0; length <= whole.size(); ++length) {
      WriteAll(file, whole.substr(0, length));
      auto engine = TNTFS_FILES::CreateForNcdu(file.string());
      engine->Scan();
      const std::string& error = engine->ErrorMessage;
      // Only the whole export (its last line break aside) is read.
      if (length + 1 >= whole.size()) {
        EXPECT_FALSE(engine->Failed) << length << ": " << error;
        continue;
      }
      ASSERT_TRUE(engine->Failed) << length;
      uint64_t at = 0;
      EXPECT_EQ(std::sscanf(error.c_str(), "Invalid ncdu export at byte %" SCNu64 ":", &at), 1) << error;
      EXPECT_LE(at, length) << error;
      EXPECT_NE(error.find(": the file ends early"), std::string::npos) << length << ": " << error << "\n"
                                                                        << whole.substr(0, length);
    }
  }
}

TEST(Ncdu, DeepChainsComeBackWhole) {
  // Folder scans have no depth limit, so neither has what reads their exports.
  TTable table;
  TFileEntry* folder = table.Root(u"/deep");
  for (int level = 0; level < 20000; ++level) {
    table.File(folder, u"f", level);
    folder = table.Folder(folder, level % 2 ? u"d" : u"e");
  }
  TNTFS_FILES& original = table.Engine();
  original.ComputeTotals(false);
  const fs::path file = Export(original, "deep.json");
  auto imported = Import(file);
  // Both lists are in the file's order now: entry by entry, the same name, kind, size, totals
  // and parent.
  auto positions = [](const TEntryList& entries) {
    std::map<const TFileEntry*, size_t> at;
    for (size_t i = 0; i < entries.size(); ++i) at[entries[i]] = i;
    return at;
  };
  const TEntryList& a = original.Entries;
  const TEntryList& b = imported->Entries;
  ASSERT_EQ(a.size(), b.size());
  const auto atA = positions(a), atB = positions(b);
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto figures = [](const TFileEntry* e, const std::map<const TFileEntry*, size_t>& at) {
      return std::make_tuple(e->NameView().ToU16String(), e->IsFolder(), e->Size(), e->TotalSize(), e->TotalFiles(),
                             e->TotalFolders(), e->Parent ? at.at(e->Parent) : SIZE_MAX);
    };
    differing += figures(a[i], atA) != figures(b[i], atB);
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(b.front()->TotalFolders(), 20000u);
}

TEST(Ncdu, TotalsPastTheLargestSizeStayThere) {
  // Three files of the largest size, in a folder and in the root: the sums stop at 2^64 - 1.
  const std::string json =
      "[1,2,{},\n[{\"name\":\"/r\"},\n"
      "[{\"name\":\"sub\"},{\"name\":\"a\",\"asize\":9223372036854775807},"
      "{\"name\":\"b\",\"asize\":9223372036854775807},{\"name\":\"c\",\"asize\":"
      "9223372036854775807}],\n"
      "{\"name\":\"d\",\"asize\":9223372036854775807}]]\n";
  WriteAll(TempDir() / "huge.json", json);
  auto engine = Import(TempDir() / "huge.json");
  EXPECT_TRUE(engine->TotalsSaturated);
  ASSERT_EQ(engine->Entries.size(), 6u);
  EXPECT_EQ(engine->Entries[0]->TotalSize(), UINT64_MAX);
  EXPECT_EQ(engine->Entries[1]->TotalSize(), UINT64_MAX);
  EXPECT_EQ(engine->Entries[1]->DirectFilesSize(), UINT64_MAX);
  EXPECT_EQ(engine->Entries[0]->TotalFiles(), 4u);

  // Its export holds the files' own figures, which the import and ncdu read back: no folder
  // states a total, and no file's disk usage rounds past a signed 64-bit number.
  const fs::path again = Export(*engine, "huge-again.json");
  const std::string text = ReadAll(again);
  EXPECT_NE(text.find("{\"name\":\"d\",\"asize\":9223372036854775807,\"dsize\":9223372036854775807}"),
            std::string::npos)
      << text;
  EXPECT_EQ(Import(again)->Entries[0]->TotalSize(), UINT64_MAX);
  if (Have("ncdu")) {
    const TRun ncdu = Shell("ncdu -0 -f " + Quote(again) + " -o /dev/null");
    EXPECT_EQ(ncdu.Status, 0);
    EXPECT_EQ(ncdu.Out, "");
  }
}

TEST(Ncdu, DetectionAndCommandLine) {
  struct TCase {
    std::string Head;
    bool Ncdu;
  };
  for (const TCase& c :
       {TCase{"[1,2,{", true}, TCase{" \n[ 1 ,", true}, TCase{"[1,", true}, TCase{"\xEF\xBB\xBF[1,", true},
        TCase{"\xEF\xBB\xBF \r\n[2,", true}, TCase{"[10,", true}, TCase{"[1", false}, TCase{"[,", false},
        TCase{"[1 0,", false}, TCase{"[-1,", false}, TCase{" \xEF\xBB\xBF[1,", false}, TCase{"\xEF\xBB[1,", false},
        TCase{"FILE0", false}, TCase{"", false}})
    EXPECT_EQ(LooksLikeNcduExport(c.Head.data(), c.Head.size()), c.Ncdu) << c.Head;

  const std::string cli = TARVELO_CLI;
  const fs::path file = TempDir() / "detect.json";
  WriteAll(file, "[1,2,{},[{\"name\":\"/srv\"},{\"name\":\"x\",\"asize\":3}]]");
  const TRun scan = Shell(cli + " scan " + Quote(file) + " --depth -1 --format tsv");
  EXPECT_EQ(scan.Status, 0) << scan.Out;
  EXPECT_NE(scan.Out.find("\tf\t3\t3\t0\t0\t1601-01-01T00:00:00.000Z\t0x0\t/srv/x\n"), std::string::npos) << scan.Out;
  const TRun exported = Shell(cli + " export " + Quote(file) + " --format ncdu");
  EXPECT_EQ(exported.Status, 0);
  EXPECT_NE(exported.Out.find(",\n{\"name\":\"x\",\"asize\":3,\"dsize\":4096}]]\n"), std::string::npos) << exported.Out;
  EXPECT_EQ(Shell(cli + " scan " + Quote(file) + " --format ncdu").Status, 2);
  EXPECT_EQ(Shell(cli + " export " + Quote(file) + " --format tsv").Status, 2);

  // What the detection takes for an export is read as one, or refused for its real reason.
  const std::string body = "2,{},[{\"name\":\"/srv\"},{\"name\":\"x\",\"asize\":3}]]";
  struct TFile {
    std::string Bytes;
    int Status;
    std::string Out;
  };
  for (const TFile& f : {TFile{"\xEF\xBB\xBF[1," + body, 0, "\t3\t3\t0\t0\t1601-01-01T00:00:00.000Z\t0x0\t/srv/x\n"},
                         TFile{" \r\n\t[1," + body, 0, "\t/srv/x\n"},
                         TFile{"[2,0," + body, 1, " is an ncdu export of major version 2, which Tarvelo does not read"},
                         TFile{"\xEF\xBB\xBF [ 12 ," + body, 1, " is an ncdu export of major version 12,"}}) {
    WriteAll(file, f.Bytes);
    const TRun run = Shell(cli + " scan " + Quote(file) + " --depth -1 --format tsv");
    EXPECT_EQ(run.Status, f.Status) << f.Bytes << "\n" << run.Out;
    EXPECT_NE(run.Out.find(f.Out), std::string::npos) << f.Bytes << "\n" << run.Out;
  }
}

}  // namespace
