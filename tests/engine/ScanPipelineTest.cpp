#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Merge.h"
#include "MftScan.h"
#include "RecordBuilder.h"
#include "RecordDecoder.h"
#include "ScanEngine.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

using TRecords = std::vector<std::vector<uint8_t>>;

struct TProgressCall {
  int Percent;
  uint64_t Entries, Folders;
};

// Scans at once, so a test that needs a hook, a progress callback or the dump's path creates the
// engine itself. A failed scan still returns the engine; callers look at Failed.
std::unique_ptr<TNTFS_FILES> ScanDump(const TRecords& records, const std::string& name = "scan.MFT") {
  auto engine = TNTFS_FILES::CreateForFile(WriteDump(name, records).string());
  engine->Scan();
  return engine;
}

// Every entry by full path (UTF-8 is enough for these names).
std::map<std::string, const TFileEntry*> ByPath(const TNTFS_FILES& engine) {
  // The pointers belong to the engine, which must outlive the map. Looking up an absent path with
  // [] would insert a null entry, so tests check count before they dereference. Of two entries
  // with the same path, the later one stays.
  std::map<std::string, const TFileEntry*> paths;
  for (const TFileEntry* e : engine.Entries) {
    std::string path;
    for (char16_t c : engine.FullPath(e)) path += static_cast<char>(c);
    paths[path] = e;
  }
  return paths;
}

// Each entry as a line: record number, name, folder's record number, size, flags, attributes.
std::vector<std::string> Described(const TEntryList& entries) {
  std::vector<std::string> lines;
  for (const TFileEntry* e : entries) {
    std::string line = std::to_string(e->RecordNumber()) + " ";
    for (char16_t c : e->NameView().ToU16String()) line += static_cast<char>(c);
    line += " in " + (e->Parent ? std::to_string(e->Parent->RecordNumber()) : std::string("-")) + " size " +
            std::to_string(e->Size()) + " flags " + std::to_string(e->Flags) + " attributes " +
            std::to_string(e->Attributes);
    lines.push_back(line);
  }
  return lines;
}

// Fills up with all-zero records, so that the next record pushed gets the number count. A count
// below the current size would cut records off.
TRecords Pad(TRecords records, size_t count) {
  records.resize(count, std::vector<uint8_t>(TRecordBuilder::Size, 0));
  return records;
}

TEST(ScanPipeline, SystemRecordsRootAndFiles) {
  TRecords r = SystemRecords();
  r.push_back(FolderRecord(5, u"Docs"));                                   // 24
  r.push_back(FileRecord(24, u"a.txt", 10));                               // 25
  r.push_back(TRecordBuilder(1).StandardInfo(SampleFileTime, 0).Build());  // 26: in use, no name
  auto engine = ScanDump(r);
  ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
  auto paths = ByPath(*engine);
  std::vector<std::string> expected = {"C:\\",         "C:\\$AttrDef", "C:\\$LogFile", "C:\\$MFT",
                                       "C:\\$MFTMirr", "C:\\$Volume",  "C:\\Docs",     "C:\\Docs\\a.txt"};
  std::vector<std::string> got;
  for (auto& [path, e] : paths) got.push_back(path);
  // Record 26 is a user record without a name: it has no folder, so it is pruned. Every path
  // looked up below is among them.
  ASSERT_EQ(got, expected);
  EXPECT_EQ(paths["C:\\$MFT"]->Size(), 24u * 1024);
  EXPECT_EQ(paths["C:\\"]->RecordNumber(), 5u);
  EXPECT_EQ(engine->Directories.Find(5), paths["C:\\"]);
}

TEST(ScanPipeline, BatchesAndProgressCalls) {
  struct TCase {
    size_t Records;
    std::vector<int> Percents;
  };
  const TCase cases[] = {
      {100, {0}},
      {6400, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
  };
  for (const TCase& c : cases) {
    TRecords r = SystemRecords();
    while (r.size() < c.Records)
      r.push_back(FileRecord(5, std::u16string(u"f").append(1, char16_t(u'a' + r.size() % 26)), 1));
    auto engine = TNTFS_FILES::CreateForFile(WriteDump("progress.MFT", r).string());
    std::vector<TProgressCall> calls;
    engine->OnProgress = [&](int p, uint64_t e, uint64_t f) { calls.push_back({p, e, f}); };
    std::vector<uint64_t> decoded;
    engine->SourceAs<TMftScan>()->WorkerRecordHook = [&](uint64_t n) { decoded.push_back(n); };
    engine->Scan();
    ASSERT_FALSE(engine->Failed);
    std::vector<int> percents;
    for (auto& call : calls) percents.push_back(call.Percent);
    EXPECT_EQ(percents, c.Percents) << c.Records;
    EXPECT_EQ(calls[0].Entries, 0u);
    if (calls.size() > 1) {
      EXPECT_GT(calls.back().Entries, 0u);
    }
    ASSERT_EQ(decoded.size(), c.Records);
    for (size_t i = 0; i < decoded.size(); ++i) ASSERT_EQ(decoded[i], i);
  }
}

TEST(ScanPipeline, DumpSizeGivesTheRecordCount) {
  for (size_t bytes : {size_t(0), size_t(1023), size_t(10240000), size_t(10240500)}) {
    const auto path = TempDir() / "size.MFT";
    std::filesystem::remove(path);
    { std::ofstream(path, std::ios::binary); }
    std::filesystem::resize_file(path, bytes);
    auto engine = TNTFS_FILES::CreateForFile(path.string());
    uint64_t decoded = 0;
    engine->SourceAs<TMftScan>()->WorkerRecordHook = [&](uint64_t) { ++decoded; };
    engine->Scan();
    EXPECT_FALSE(engine->Failed) << bytes;
    EXPECT_EQ(decoded, bytes / 1024) << bytes;
    EXPECT_TRUE(engine->Entries.empty());
  }
}

// A dump that cannot be opened throws from CreateForFile, before there is an engine whose Failed
// could be read, and the message must name the file.
TEST(ScanPipeline, MissingDumpFailsToOpen) {
  try {
    TNTFS_FILES::CreateForFile((TempDir() / "no-such.MFT").string());
    FAIL();
  } catch (const TEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("no-such.MFT"), std::string::npos);
  }
}

TEST(ScanPipeline, CancelInTheFirstProgressCallReadsOneBatch) {
  TRecords r = SystemRecords();
  r.push_back(FolderRecord(5, u"early"));  // 24
  r = Pad(r, 64);
  r.push_back(FileRecord(24, u"late", 5));  // 64: in the second batch
  r = Pad(r, 300);
  auto engine = TNTFS_FILES::CreateForFile(WriteDump("cancel.MFT", r).string());
  engine->OnProgress = [&](int, uint64_t, uint64_t) { engine->Cancel(); };
  uint64_t decoded = 0;
  engine->SourceAs<TMftScan>()->WorkerRecordHook = [&](uint64_t) { ++decoded; };
  engine->Scan();
  EXPECT_TRUE(engine->Cancelled);
  EXPECT_FALSE(engine->Failed);
  EXPECT_EQ(decoded, 64u);
  auto paths = ByPath(*engine);
  EXPECT_TRUE(paths.count("C:\\early"));
  EXPECT_FALSE(paths.count("C:\\early\\late"));
}

TEST(ScanPipeline, CancelLaterStopsSoon) {
  // Everything is read ahead of the merge here; a cancel at 10 % still ends the scan within
  // the chunk in hand, and what was merged stays.
  TRecords r = SystemRecords();
  while (r.size() < 6400) r.push_back(FileRecord(5, u"f", 1));
  auto engine = TNTFS_FILES::CreateForFile(WriteDump("cancel-later.MFT", r).string());
  engine->OnProgress = [&](int percent, uint64_t, uint64_t) {
    if (percent >= 10) engine->Cancel();
  };
  uint64_t hooked = 0;
  engine->SourceAs<TMftScan>()->WorkerRecordHook = [&](uint64_t) { ++hooked; };
  engine->Scan();
  EXPECT_TRUE(engine->Cancelled);
  EXPECT_FALSE(engine->Failed);
  EXPECT_GE(hooked, 640u);
  EXPECT_LE(hooked, 2048u);
  EXPECT_GE(engine->Entries.size(), 640u);
  EXPECT_LT(engine->Entries.size(), 2048u);
}

TEST(ScanPipeline, WorkerErrorInTheLastBatch) {
  TRecords r = Pad(SystemRecords(), 130);
  auto engine = TNTFS_FILES::CreateForFile(WriteDump("fail.MFT", r).string());
  engine->SourceAs<TMftScan>()->WorkerRecordHook = [](uint64_t n) {
    if (n == 129) throw std::runtime_error("worker broke at the end");
  };
  engine->Scan();
  EXPECT_TRUE(engine->Failed);
  EXPECT_EQ(engine->ErrorMessage, "worker broke at the end");

  // An error in an early batch reaches the reader before its next hand-over.
  engine = TNTFS_FILES::CreateForFile(WriteDump("fail.MFT", r).string());
  engine->SourceAs<TMftScan>()->WorkerRecordHook = [](uint64_t n) {
    if (n == 3) throw std::runtime_error(std::string(300, 'x'));
  };
  engine->Scan();
  EXPECT_TRUE(engine->Failed);
  EXPECT_EQ(engine->ErrorMessage, std::string(255, 'x'));
}

TEST(ScanPipeline, ShortDumpReadFails) {
  TRecords r = Pad(SystemRecords(), 200);
  const auto path = WriteDump("shrinking.MFT", r);
  auto engine = TNTFS_FILES::CreateForFile(path.string());
  bool first = true;
  // The dump shrinks after the first batch was read, in the middle of a record.
  engine->OnProgress = [&](int, uint64_t, uint64_t) {
    // Leaves records 0 to 99 whole and 500 bytes of record 100, which lies in the second batch
    // (records 64 to 127).
    if (first) std::filesystem::resize_file(path, 100 * 1024 + 500);
    first = false;
  };
  engine->Scan();
  EXPECT_TRUE(engine->Failed);
  EXPECT_EQ(engine->ErrorMessage, "Did not read correct number of bytes");
}

TEST(ScanPipeline, OrphansArePruned) {
  TRecords r = SystemRecords();
  r.push_back(
      TRecordBuilder(2).StandardInfo(SampleFileTime, 0x10).FileName(Ref(5), u"unused").Build());  // 24: not in use
  r.push_back(FileRecord(24, u"lost", 10));  // 25: its folder is not in use
  r.push_back(FileRecord(900, u"far", 10));  // 26: its folder lies beyond the dump
  r.push_back(FileRecord(5, u"kept", 10));   // 27
  auto engine = ScanDump(r);
  auto paths = ByPath(*engine);
  EXPECT_TRUE(paths.count("C:\\kept"));
  for (const TFileEntry* e : engine->Entries) {
    EXPECT_NE(e->RecordNumber(), 24u);
    EXPECT_NE(e->RecordNumber(), 25u);
    EXPECT_NE(e->RecordNumber(), 900u);
  }
  EXPECT_EQ(engine->Directories.Find(24), nullptr);
  EXPECT_EQ(engine->Directories.Find(900), nullptr);
}

TEST(ScanPipeline, ParentCyclesEndInBoundedTime) {
  // A damaged root names a folder below it as its parent, one that a record before the root
  // has already made known; 30 and 31 name each other.
  TRecords r = SystemRecords();
  r[4] = FileRecord(24, u"$AttrDef", 300);
  r[5] = TRecordBuilder(3).StandardInfo(SampleFileTime, 0x16).FileName(Ref(24), u".").Build();
  r.push_back(FolderRecord(5, u"loop"));  // 24
  r.push_back(FileRecord(24, u"f", 10));  // 25
  r = Pad(r, 30);
  r.push_back(FolderRecord(31, u"a"));  // 30
  r.push_back(FolderRecord(30, u"b"));  // 31
  auto engine = ScanDump(r);
  ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
  TFileEntry* root = engine->Directories.Find(5);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->Parent, nullptr);                  // with a parent, every walk up the tree would spin
  EXPECT_EQ(engine->Directories.Find(30), nullptr);  // a cycle away from the root is pruned
  EXPECT_EQ(engine->Directories.Find(31), nullptr);
  engine->ComputeTotals(false);
  EXPECT_EQ(root->TotalFiles(), 6u);
  EXPECT_EQ(root->TotalFolders(), 1u);
  EXPECT_EQ(ByPath(*engine).count("C:\\loop\\f"), 1u);
}

TEST(ScanPipeline, WalksUpAChangedTableEnd) {
  // A table changed after the scan may hold a cycle that no scan leaves: totals and paths
  // still end.
  auto engine = ScanDump(SystemRecords(), "cycle-by-hand.MFT");
  TFileEntry* root = engine->Directories.Find(5);
  ASSERT_NE(root, nullptr);
  TFileEntry* mft = nullptr;
  for (TFileEntry* e : engine->Entries)
    if (e->RecordNumber() == 0) mft = e;
  ASSERT_NE(mft, nullptr);
  root->Parent = root;
  engine->ComputeTotals(false);
  EXPECT_GT(root->TotalFiles(), 0u);
  EXPECT_LT(engine->FullPath(mft).size(), 20u);
  root->Parent = nullptr;
}

TEST(ScanPipeline, DeepChainKeeps256Levels) {
  TRecords r = SystemRecords();
  for (uint64_t level = 0; level < 300; ++level) r.push_back(FolderRecord(level == 0 ? 5 : 24 + level - 1, u"d"));
  auto engine = ScanDump(r);
  size_t deepest = 0;
  for (const TFileEntry* e : engine->Entries) {
    size_t depth = 0;
    for (const TFileEntry* a = e->Parent; a; a = a->Parent) ++depth;
    deepest = std::max(deepest, depth);
  }
  EXPECT_EQ(deepest, 256u);
  EXPECT_EQ(engine->Entries.size(), 6u + 256u);
}

TEST(ScanPipeline, HardLinksGiveOneEntryPerFolder) {
  TRecords r = SystemRecords();
  r.push_back(FolderRecord(5, u"A"));  // 24
  r.push_back(FolderRecord(5, u"B"));  // 25
  r.push_back(TRecordBuilder(1)
                  .StandardInfo(SampleFileTime, 0x20)
                  .FileName(Ref(24), u"one")
                  .FileName(Ref(24), u"one again")
                  .FileName(Ref(25), u"two")
                  .NonResidentData(1000)
                  .Build());
  auto engine = ScanDump(r);
  auto paths = ByPath(*engine);
  ASSERT_TRUE(paths.count("C:\\A\\one"));
  ASSERT_TRUE(paths.count("C:\\B\\two"));
  EXPECT_FALSE(paths.count("C:\\A\\one again"));
  EXPECT_EQ(paths["C:\\A\\one"]->Size(), 1000u);
  EXPECT_EQ(paths["C:\\B\\two"]->Size(), 1000u);
  EXPECT_EQ(paths["C:\\A\\one"]->RecordNumber(), 26u);
  EXPECT_EQ(paths["C:\\B\\two"]->RecordNumber(), 26u);
}

TEST(ScanPipeline, FilesSpreadOverExtensionRecords) {
  for (uint64_t extension : {uint64_t(101), uint64_t(90)}) {
    TRecords r = Pad(SystemRecords(), 110);
    r[100] = TRecordBuilder(1)
                 .StandardInfo(SampleFileTime, 0x20)
                 .AttributeList({{0x10, Ref(100)}, {0x30, Ref(100)}, {0x80, Ref(extension)}})
                 .FileName(Ref(5), u"split.bin")
                 .Build();
    r[extension] = TRecordBuilder(1, Ref(100)).NonResidentData(5000).Build();
    auto engine = ScanDump(r);
    auto paths = ByPath(*engine);
    ASSERT_TRUE(paths.count("C:\\split.bin")) << extension;
    const TFileEntry* e = paths["C:\\split.bin"];
    EXPECT_EQ(e->RecordNumber(), 100u) << extension;
    EXPECT_EQ(e->Size(), 5000u) << extension;
    EXPECT_EQ(e->Attributes, 0x20u) << extension;
    EXPECT_GT(e->Modified, 1.0) << extension;
    EXPECT_EQ(engine->Entries.size(), 7u) << extension;
  }
}

// The records one after another on this thread, as a single worker would merge them.
std::vector<std::string> MergedOneByOne(TRecords records) {
  TFileTable table;
  TMftMerge merge(table, u"C:");
  TMFT_RECORD record;
  TExtraNames extra;
  for (uint64_t n = 0; n < records.size(); ++n) {
    if (!DecodeRecord({}, records[n].data(), records[n].size(), n, record, false, false, extra)) continue;
    merge.RecordToEntry(record);
    for (size_t i = 0; i < extra.Size(); ++i) merge.RecordToEntry(extra[i]);
  }
  merge.RemoveOrphans();
  return Described(table.Entries);
}

TEST(ScanPipeline, ChunksMergeAsOneRecordAfterAnother) {
  // Chunks of 64, 128, 256, 512 and then 1024 records are decoded side by side. Whatever one
  // record completes in another (extension records, folders after their children, hard links
  // in other folders), wherever the chunks' edges fall between them (63|64, 191|192, 447|448,
  // 959|960) or however many chunks lie between them, the table must list the same entries in
  // the same order as when the records are merged one by one.
  TRecords r = Pad(SystemRecords(), 6000);
  auto split = [&r](uint64_t base, uint64_t extension, const std::u16string& name) {
    r[base] = TRecordBuilder(1)
                  .StandardInfo(SampleFileTime, 0x20)
                  .AttributeList({{0x10, Ref(base)}, {0x30, Ref(base)}, {0x80, Ref(extension)}})
                  .FileName(Ref(5), name)
                  .Build();
    r[extension] = TRecordBuilder(1, Ref(base)).NonResidentData(5000 + base).Build();
  };
  split(191, 192, u"split 1");
  split(448, 447, u"split 2");
  split(300, 4000, u"split 3");
  split(4500, 310, u"split 4");
  // Folders every 97 records from 24 on, each in one listed before it, holding files from all
  // over the dump; the folders of the files at 63 and 959 come right after them.
  std::vector<uint64_t> folders;
  for (uint64_t n = 24; n < 6000; n += 97) folders.push_back(n);
  folders.push_back(64);
  folders.push_back(960);
  for (size_t i = 0; i < folders.size(); ++i)
    r[folders[i]] = FolderRecord(i == 0 ? 5 : folders[i * 13 % i], {u'd', char16_t(u'a' + i % 26)});
  for (uint64_t n = 25; n < 6000; n += 3) {
    if (r[n][0] != 0) continue;  // taken
    const uint64_t parent = n == 63 ? 64 : n == 959 ? 960 : folders[(n * 31) % folders.size()];
    const std::u16string name{u'f', char16_t(u'a' + n % 26), char16_t(u'a' + n / 26 % 26)};
    if (n % 10 == 7) {
      // Hard links in two more folders, one of them later in the dump.
      r[n] = TRecordBuilder(1)
                 .StandardInfo(SampleFileTime, 0x20)
                 .FileName(Ref(parent), name)
                 .FileName(Ref(folders[(n * 7) % folders.size()]), name + u" 2")
                 .FileName(Ref(folders.back()), name + u" 3")
                 .NonResidentData(n)
                 .Build();
    } else if (n % 10 == 4) {
      r[n] = TRecordBuilder(0).StandardInfo(SampleFileTime, 0x20).FileName(Ref(parent), name).Build();  // deleted
    } else {
      r[n] = FileRecord(parent, name, static_cast<uint32_t>(n));
    }
  }
  const std::vector<std::string> expected = MergedOneByOne(r);
  auto engine = ScanDump(r, "chunks.MFT");
  ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
  EXPECT_GT(expected.size(), 2000u);
  EXPECT_EQ(Described(engine->Entries), expected);
}

TEST(ScanPipeline, FolderNameInAnExtensionRecord) {
  // ntfs-3g writes folder extension records without the folder flag; the folder must keep its
  // name, flag, time and subtree in whatever order base, extension and child come.
  struct TCase {
    uint64_t Base, Extension, Child;
    bool NameFlag;  // the file name's own "index present" flag
  };
  const TCase cases[] = {{40, 50, 30, true}, {40, 30, 50, true},  {50, 60, 45, true},
                         {40, 30, 35, true}, {40, 50, 30, false}, {50, 60, 45, false}};
  for (const TCase& c : cases) {
    TRecords r = Pad(SystemRecords(), 70);
    r[c.Base] = TRecordBuilder(3)
                    .StandardInfo(SampleFileTime, 0x12)
                    .AttributeList({{0x10, Ref(c.Base)}, {0x30, Ref(c.Extension)}})
                    .Build();
    r[c.Extension] =
        TRecordBuilder(1, Ref(c.Base)).FileName(Ref(5), u"Moved", 1, c.NameFlag ? NameOfFolder : 0).Build();
    r[c.Child] = FileRecord(c.Base, u"inside.txt", 77);
    auto engine = ScanDump(r);
    auto paths = ByPath(*engine);
    const std::string what = std::to_string(c.Base) + "/" + std::to_string(c.Extension) + "/" + std::to_string(c.Child);
    ASSERT_TRUE(paths.count("C:\\Moved\\inside.txt")) << what;
    const TFileEntry* folder = paths["C:\\Moved"];
    EXPECT_TRUE(folder->IsFolder()) << what;
    EXPECT_EQ(folder->Attributes, 0x12u) << what;
    EXPECT_GT(folder->Modified, 1.0) << what;
    EXPECT_EQ(engine->Entries.size(), 8u) << what;
  }
}

}  // namespace
