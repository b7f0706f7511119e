// NTFS images scanned as volumes: run arithmetic, the same results as their dumps and as the
// independent reader, the open errors, damaged images and the dump writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DumpWriter.h"
#include "NtfsFixtures.h"
#include "RecordBuilder.h"
#include "RunList.h"
#include "Upcase.h"
#include "Volume.h"

using namespace tarvelo;
using namespace tarvelo::test;
namespace fs = std::filesystem;

namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < 20; ++i) text += "  " + lines[i] + "\n";
  return text;
}

// A copy of a fixture image, changed by `edit` (offset, bytes) or cut to `length`.
std::string ImageCopy(const std::string& image, const std::string& name, uint64_t length = 0,
                      uint64_t editAt = 0, const std::vector<uint8_t>& bytes = {}) {
  const fs::path target = TempDir() / name;
  fs::copy_file(NtfsImages + image + ".img", target, fs::copy_options::overwrite_existing);
  if (length) fs::resize_file(target, length);
  if (!bytes.empty()) {
    std::fstream f(target, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(editAt));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return target.string();
}

uint64_t MftOffset(const std::string& image) {
  const auto records = ReadRecordsTxt(image);
  return std::stoull(records.at("mft_start_cluster")) * std::stoull(records.at("cluster_size"));
}

std::string OpenError(const std::string& path) {
  try {
    TNTFS_FILES::CreateForDrive(path);
  } catch (const TEngineError& e) {
    SetDefaultUpcaseTable();
    return e.what();
  }
  SetDefaultUpcaseTable();
  return "no error";
}

TEST(RunList, RecordAndClusterOffsets) {
  const std::vector<TDataRun> runs = {{100, 500, 0}, {50, 400, 1}};  // clusters 500-599, 900-949
  struct TCase {
    uint64_t Record;
    bool Covered;
    uint64_t Offset, Left;
  };
  for (const TCase& c : {TCase{0, true, 500 * 4096ull, 400}, TCase{399, true, 500 * 4096ull + 399 * 1024, 1},
                         TCase{401, true, 900 * 4096ull + 1024, 199}, TCase{600, false, 0, 0}}) {
    const TRunPosition at = RecordOffset(runs, c.Record, 4096, 1024);
    EXPECT_EQ(at.Covered, c.Covered) << c.Record;
    EXPECT_EQ(at.Offset, c.Offset) << c.Record;
    EXPECT_EQ(at.Left, c.Left) << c.Record;
  }
  // 512-byte clusters, 1024-byte records: 7 clusters hold 3 whole records; the 4th straddles.
  const std::vector<TDataRun> small = {{7, 100, 0}, {9, 50, 1}};
  EXPECT_EQ(RecordOffset(small, 0, 512, 1024).Left, 3u);
  const TRunPosition straddling = RecordOffset(small, 3, 512, 1024);
  EXPECT_TRUE(straddling.Covered);
  EXPECT_EQ(straddling.Left, 0u);
  EXPECT_EQ(straddling.Offset, 106 * 512u);
  EXPECT_EQ(RecordOffset(small, 4, 512, 1024).Offset, 150 * 512u + 512);
  const TRunPosition cluster = ClusterOffset(runs, 120, 4096);
  EXPECT_EQ(cluster.Offset, 920 * 4096u);
  EXPECT_EQ(cluster.Left, 30u);
  EXPECT_FALSE(ClusterOffset(runs, 150, 4096).Covered);
}

TEST(Volume, ImagesAgreeWithTheirDumpsAndTheIndependentReader) {
  for (const char* image : {"basic", "fragmented", "c512"}) {
    auto volume = TNTFS_FILES::CreateForDrive(NtfsImages + image + ".img");
    EXPECT_EQ(volume->VolumeData.BytesPerCluster, std::stoul(ReadRecordsTxt(image).at("cluster_size")));
    EXPECT_EQ(volume->MftRecord.Size(), std::stoull(ReadRecordsTxt(image).at("mft_data_size")));
    EXPECT_EQ(volume->OpenVolume()->FullMftRuns().size() >= 2, true);
    volume->Scan();
    ASSERT_FALSE(volume->Failed) << image << ": " << volume->ErrorMessage;
    const auto differences = CompareWithNames(*volume, ReadNamesTsv(image));
    EXPECT_TRUE(differences.empty()) << image << "\n" << Join(differences);
    EXPECT_EQ(volume->FullPath(volume->Directories.Find(5)), u"C:\\");
    EXPECT_FALSE(volume->HasLiveFiles);  // an image's paths lead nowhere on this machine

    auto dump = TNTFS_FILES::CreateForFile(NtfsImages + image + ".mft");
    dump->Scan();
    EXPECT_EQ(dump->Entries.size(), volume->Entries.size()) << image;
    EXPECT_FALSE(dump->HasLiveFiles);
  }
  SetDefaultUpcaseTable();
}

TEST(Volume, LoadsTheVolumesCaseTable) {
  ASSERT_NE(UpcaseTable[0xE9], 0xC9);
  TNTFS_FILES::CreateForDrive(NtfsImages + std::string("basic.img"));
  EXPECT_EQ(UpcaseTable[0xE9], 0xC9);  // é
  EXPECT_EQ(UpcaseTable[u'a'], u'A');
  SetDefaultUpcaseTable();
}

TEST(Volume, OpenErrors) {
  const std::string missing = (TempDir() / "no-such.img").string();
  EXPECT_EQ(OpenError(missing), "Could not open volume " + missing + ", Error: No such file or directory");
  const std::string notNtfs = NtfsImages + "basic.mft";
  EXPECT_EQ(OpenError(notNtfs), "Could not get volume data for " + notNtfs + ", Error: not an NTFS file system");
  EXPECT_EQ(OpenError(TempDir().string()).rfind("Could not get volume data for ", 0), 0u);
  const uint64_t mft = MftOffset("basic");
  EXPECT_EQ(OpenError(ImageCopy("basic", "bad0.img", 0, mft, std::vector<uint8_t>(1024, 0))),
            "Could not decode first MFT record!");
  EXPECT_EQ(OpenError(ImageCopy("basic", "bad10.img", 0, mft + 10 * 1024, std::vector<uint8_t>(4, 0))),
            "Could not decode first MFT Upcase record!");
}

TEST(Volume, RecordsThatCannotBeFetchedFailTheScan) {
  // fragmented's MFT goes on beyond record 0's runs; cut the image before those clusters.
  auto engine = TNTFS_FILES::CreateForDrive(ImageCopy("fragmented", "cut.img", 1900 * 4096));
  SetDefaultUpcaseTable();
  engine->Scan();
  EXPECT_TRUE(engine->Failed);
  EXPECT_EQ(engine->ErrorMessage, "ReadMFTRecord failed!");
}

TEST(Volume, ShortReadsNeverRepeatOlderRecords) {
  // Cut inside the MFT: the batches there come back short. Their unread rest must not hold the
  // records of an earlier batch, which would then appear a second time under other numbers.
  auto engine = TNTFS_FILES::CreateForDrive(ImageCopy("basic", "short.img", 3000 * 4096 + 2048));
  SetDefaultUpcaseTable();
  engine->Scan();
  ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
  size_t missing = 0;
  for (const std::string& d : CompareWithNames(*engine, ReadNamesTsv("basic"))) {
    if (d.rfind("missing ", 0) == 0) ++missing;
    else ADD_FAILURE() << d;
  }
  EXPECT_GT(missing, 0u);
}

TEST(Volume, DumpsEqualTheMftByteForByte) {
  for (const char* image : {"basic", "fragmented", "c512"}) {
    const std::string target = (TempDir() / (std::string(image) + ".MFT")).string();
    DumpMftFile(NtfsImages + image + ".img", target);
    std::ifstream a(target, std::ios::binary), b(NtfsImages + image + ".mft", std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(a)), {}), want((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(got.size(), want.size()) << image;
    EXPECT_TRUE(got == want) << image;
  }
  SetDefaultUpcaseTable();
}

TEST(Volume, FailedDumpsLeaveNoFile) {
  const std::string target = (TempDir() / "failed.MFT").string();
  EXPECT_THROW(DumpMftFile((TempDir() / "no-such.img").string(), target), TEngineError);
  EXPECT_FALSE(fs::exists(target));
  // The image ends inside the MFT: reading it fails half way.
  EXPECT_THROW(DumpMftFile(ImageCopy("basic", "cut-dump.img", 3000 * 4096), target), TEngineError);
  EXPECT_FALSE(fs::exists(target));
  SetDefaultUpcaseTable();
}

}  // namespace
