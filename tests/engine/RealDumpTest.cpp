// Scans of MFT dumps written by Windows, compared with an independent reader's view of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "DateTime.h"
#include "FsntfsinfoReader.h"
#include "ScanEngine.h"
#include "NameText.h"
#include "TextConv.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

const std::string Shared = TARVELO_SHARED_FIXTURES "/real/museum-mft/";
const std::string Unpacked = TARVELO_UNPACKED_FIXTURES "/";

std::unique_ptr<TNTFS_FILES> ScanFile(const std::string& path) {
  auto engine = TNTFS_FILES::CreateForFile(path);
  engine->Scan();
  EXPECT_FALSE(engine->Failed) << engine->ErrorMessage;
  return engine;
}

std::string Utf8Name(const TFileEntry* e) { return ToUtf8(e->NameView()); }

struct TComparison {
  size_t Entries = 0, Mismatches = 0, Missing = 0;
  std::vector<std::string> Examples;
  void Note(const std::string& text) {
    if (Examples.size() < 15) Examples.push_back(text);
  }
};

// Every entry against the record it came from, then every allocated record's names against the
// entries: a name in each folder that holds one, unless the reader itself finds no path to it.
TComparison Compare(const TNTFS_FILES& engine, const std::map<uint64_t, TExpectedRecord>& expected) {
  TComparison c;
  std::set<std::pair<uint64_t, uint64_t>> seen;  // (record, folder)
  for (const TFileEntry* e : engine.Entries) {
    ++c.Entries;
    auto it = expected.find(e->RecordNumber());
    if (it == expected.end()) {
      ++c.Mismatches, c.Note("unknown record " + std::to_string(e->RecordNumber()));
      continue;
    }
    const TExpectedRecord& r = it->second;
    const std::string path = ToUtf8(engine.FullPath(e));
    if (e->RecordNumber() != 5) {
      const uint64_t folder = e->Parent ? e->Parent->RecordNumber() : ~0ull;
      seen.insert({e->RecordNumber(), folder});
      bool named = false;
      for (const TExpectedName& n : r.Names)
        if (n.NameSpace != 2 && n.Name == Utf8Name(e) && n.Parent == folder) {
          named = true;
          if (n.PathHint.rfind("$Orphan", 0) != 0 && "C:" + n.PathHint != path)
            ++c.Mismatches, c.Note("path " + path + " vs " + n.PathHint);
        }
      if (!named) ++c.Mismatches, c.Note("name of " + path);
    }
    const uint64_t size = r.HasData && !e->IsFolder() ? r.DataSize : 0;
    if (e->Size() != size)
      ++c.Mismatches, c.Note("size of " + path + ": " + std::to_string(e->Size()) + " vs " + std::to_string(size));
    if (e->IsFolder() != r.IsFolder) ++c.Mismatches, c.Note("folder flag of " + path);
    if (r.HasStandardInfo && (e->Attributes != r.Attributes || FormatIsoUtc(e->Modified) != r.Modified) &&
        !e->IsFolder())
      ++c.Mismatches, c.Note("time or attributes of " + path);
  }
  for (const auto& [number, r] : expected) {
    if (!r.Allocated || r.BaseRecord != 0 || number == 5) continue;
    for (const TExpectedName& n : r.Names)
      if (n.NameSpace != 2 && n.PathHint.rfind("\\", 0) == 0 && !seen.count({number, n.Parent}))
        ++c.Missing, c.Note("missing " + n.PathHint + " (" + std::to_string(number) + ")");
  }
  return c;
}

}  // namespace

TEST(RealDumps, AgreeWithTheIndependentReader) {
  struct TCase {
    std::string Dump, Expected;
    size_t AtLeast;  // guards against comparing an empty table
  };
  const TCase cases[] = {
      {Shared + "nist-dfr-16.MFT", Unpacked + "nist-dfr-16.fsntfsinfo.txt", 100},
      {Unpacked + "tdungan.MFT", Unpacked + "tdungan.fsntfsinfo.txt", 40000},
  };
  for (const TCase& t : cases) {
    auto engine = ScanFile(t.Dump);
    const TComparison c = Compare(*engine, ReadFsntfsinfo(t.Expected));
    std::string examples;
    for (const std::string& e : c.Examples) examples += "  " + e + "\n";
    EXPECT_EQ(c.Mismatches, 0u) << t.Dump << "\n" << examples;
    EXPECT_EQ(c.Missing, 0u) << t.Dump << "\n" << examples;
    EXPECT_GE(c.Entries, t.AtLeast) << t.Dump;
  }
}

TEST(RealDumps, DamagedDumpWithHardLinksAndExtensions) {
  auto engine = ScanFile(Shared + "xw.MFT");
  std::map<uint64_t, std::set<std::string>> pathsOf;
  for (const TFileEntry* e : engine->Entries) pathsOf[e->RecordNumber()].insert(ToUtf8(engine->FullPath(e)));
  // Hard links: one entry per folder, with the folder's first name.
  EXPECT_EQ(pathsOf[34],
            (std::set<std::string>{"C:\\Docs\\dxtasy.doc", "C:\\Documents and Settings\\EdgarAllanPoe\\dxtasy_x.doc"}));
  // Record 485 has names in three folders, one of them in its extension record 432, which comes
  // first: it makes the entry, and the base record only completes it.
  EXPECT_EQ(pathsOf[485], (std::set<std::string>{"C:\\Pictures\\0001\\Grand Canyon"}));
  EXPECT_FALSE(pathsOf.count(432));
  // Records with the BAAD signature are no entries.
  EXPECT_FALSE(pathsOf.count(500));
  EXPECT_FALSE(pathsOf.count(565));
  for (const TFileEntry* e : engine->Entries) {
    EXPECT_TRUE(e->RecordNumber() == 5 || e->Parent) << ToUtf8(engine->FullPath(e));
    EXPECT_LT(e->RecordNumber(), 628u);
  }
}

TEST(RealDumps, CompressedFileWithItsDataInTwoExtensionRecords) {
  auto engine = ScanFile(Unpacked + "tdungan.MFT");
  std::vector<const TFileEntry*> found;
  for (const TFileEntry* e : engine->Entries)
    if (e->RecordNumber() == 398) found.push_back(e);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(Utf8Name(found[0]), "_REGISTRY_MACHINE_SOFTWARE");
  EXPECT_EQ(found[0]->Size(), 20344832u);
  EXPECT_EQ(found[0]->Attributes, 0x2820u);
}
