// NTFS images scanned as volumes: run arithmetic, the same results as their dumps and as the
// independent reader, the open errors, damaged images and the dump writer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "DumpWriter.h"
#include "CaseTableGuard.h"
#include "MftScan.h"
#include "NtfsFixtures.h"
#include "NtfsLayout.h"
#include "RecordBuilder.h"
#include "RecordDecoder.h"
#include "RunList.h"
#include "Upcase.h"
#include "Volume.h"
#ifdef _WIN32
#include "platform/WinText.h"
#endif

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
std::string ImageCopy(const std::string& image, const std::string& name, uint64_t length = 0, uint64_t editAt = 0,
                      const std::vector<uint8_t>& bytes = {}) {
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

// Mapping pairs for (length, start cluster relative to the previous run's) pairs, ended by 0.
std::vector<uint8_t> EncodeRuns(const std::vector<std::pair<uint64_t, int64_t>>& runs) {
  std::vector<uint8_t> bytes;
  for (const auto& [length, delta] : runs) {
    uint8_t lengthSize = 1, offsetSize = 1;
    while (lengthSize < 8 && (length >> (8 * lengthSize)) != 0) ++lengthSize;
    while (offsetSize < 8 &&
           (delta < -(int64_t(1) << (8 * offsetSize - 1)) || delta >= (int64_t(1) << (8 * offsetSize - 1))))
      ++offsetSize;
    bytes.push_back(uint8_t(offsetSize << 4 | lengthSize));
    for (int i = 0; i < lengthSize; ++i) bytes.push_back(uint8_t(length >> (8 * i)));
    for (int i = 0; i < offsetSize; ++i) bytes.push_back(uint8_t(uint64_t(delta) >> (8 * i)));
  }
  bytes.push_back(0);
  return bytes;
}

uint64_t Field(const std::string& image, const std::string& key) { return std::stoull(ReadRecordsTxt(image).at(key)); }

// Record n of an image (one of records 0 to 15, in the MFT's first run) changed in place:
// `edit` sees it with the update sequence applied, which is then stored again.
void EditRecord(const std::string& path, const std::string& image, uint64_t n,
                const std::function<void(std::vector<uint8_t>&)>& edit) {
  const uint64_t recordSize = Field(image, "record_size");
  const uint64_t at = Field(image, "mft_start_cluster") * Field(image, "cluster_size") + n * recordSize;
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  std::vector<uint8_t> r(recordSize);
  f.seekg(static_cast<std::streamoff>(at));
  f.read(reinterpret_cast<char*>(r.data()), static_cast<std::streamsize>(r.size()));
  const uint32_t sector = static_cast<uint32_t>(Field(image, "sector_size"));
  ASSERT_TRUE(ApplyUpdateSequence(r.data(), r.size(), sector));
  edit(r);
  uint16_t usaOffset, usaCount;
  std::memcpy(&usaOffset, &r[ntfs::record::UsaOffset], 2);
  std::memcpy(&usaCount, &r[ntfs::record::UsaCount], 2);
  for (uint32_t i = 1; i < usaCount && i * sector <= r.size(); ++i) {
    std::memcpy(&r[usaOffset + 2 * i], &r[i * sector - 2], 2);
    std::memcpy(&r[i * sector - 2], &r[usaOffset], 2);
  }
  f.seekp(static_cast<std::streamoff>(at));
  f.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
}

// The edit that gives an attribute of the record new mapping pairs (they must fit).
std::function<void(std::vector<uint8_t>&)> WithRuns(uint32_t type, std::vector<uint8_t> runs, uint64_t validSize = 0) {
  return [=](std::vector<uint8_t>& r) {
    const uint64_t attr = FindAttribute(r.data(), r.size(), type);
    ASSERT_NE(attr, 0u);
    uint16_t runsOffset;
    uint32_t length;
    std::memcpy(&runsOffset, &r[attr + ntfs::nonresident::RunsOffset], 2);
    std::memcpy(&length, &r[attr + ntfs::attr::Length], 4);
    ASSERT_LE(runsOffset + runs.size(), length);
    std::memcpy(&r[attr + runsOffset], runs.data(), runs.size());
    if (validSize) std::memcpy(&r[attr + ntfs::nonresident::ValidSize], &validSize, 8);
  };
}

// The first run of an attribute of record n of an image: (start cluster, clusters).
std::pair<uint64_t, uint64_t> FirstRun(const std::string& image, uint64_t n, uint32_t type) {
  std::pair<uint64_t, uint64_t> run;
  EditRecord(ImageCopy(image, "peek.img"), image, n, [&](std::vector<uint8_t>& r) {
    std::vector<TDataRun> runs;
    ASSERT_TRUE(DecodeAttributeRuns(r.data(), r.size(), FindAttribute(r.data(), r.size(), type), runs));
    run = {uint64_t(runs.at(0).Offset), runs.at(0).Length};
  });
  return run;
}

uint64_t MftOffset(const std::string& image) {
  const auto records = ReadRecordsTxt(image);
  return std::stoull(records.at("mft_start_cluster")) * std::stoull(records.at("cluster_size"));
}

// The error of opening path as a volume (which may load its case table: callers keep a guard).
std::string OpenError(const std::string& path) {
  try {
    TNTFS_FILES::CreateForDrive(path);
  } catch (const TEngineError& e) {
    return e.what();
  }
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
  const TCaseTableGuard caseTable;
  for (const char* image : {"basic", "fragmented", "c512"}) {
    auto volume = TNTFS_FILES::CreateForDrive(NtfsImages + image + ".img");
    const TMftScan& mft = *volume->SourceAs<TMftScan>();
    EXPECT_EQ(mft.VolumeData.BytesPerCluster, std::stoul(ReadRecordsTxt(image).at("cluster_size")));
    EXPECT_EQ(mft.MftRecord.Size(), std::stoull(ReadRecordsTxt(image).at("mft_data_size")));
    // $MFT's runs exactly as the independent reader gives them, up to the data's size.
    const uint64_t clusterSize = mft.VolumeData.BytesPerCluster;
    const uint64_t clusters = (mft.MftRecord.Size() + clusterSize - 1) / clusterSize;
    EXPECT_EQ(AbsoluteRuns(mft.OpenVolume()->FullMftRuns(), clusters), ReadMftRunsTsv(image)) << image;
    EXPECT_EQ(ReadMftRunsTsv(image).size(), Field(image, "mft_runs")) << image;
    // Records whose halves lie in two runs are the ones the batches cannot read whole.
    const std::vector<TFixtureCase> cases = ReadCasesTsv(image);
    ASSERT_FALSE(cases.empty()) << image;
    for (const TFixtureCase& c : cases) {
      if (c.Case == "record-in-two-runs") {
        EXPECT_EQ(RecordOffset(mft.OpenVolume()->FullMftRuns(), c.Record, clusterSize,
                               mft.VolumeData.BytesPerFileRecordSegment)
                      .Left,
                  0u)
            << image << " " << c.Record;
      }
    }
    volume->Scan();
    ASSERT_FALSE(volume->Failed) << image << ": " << volume->ErrorMessage;
    const auto differences = CompareWithNames(*volume, ReadNamesTsv(image));
    EXPECT_TRUE(differences.empty()) << image << "\n" << Join(differences);
    // Each special case's record is in its folder (under one of its names, for hard links),
    // unless it lies deeper than the table keeps.
    auto folderOf = [](const std::string& path) { return path.substr(0, path.rfind('/') + 1); };
    std::set<std::pair<std::string, uint64_t>> placed;
    for (const TFileEntry* e : volume->Entries) placed.insert({folderOf(RelativePath(e)), e->RecordNumber()});
    for (const TFixtureCase& c : cases) {
      const bool kept = std::count(c.Path.begin(), c.Path.end(), '/') < 256;
      EXPECT_EQ(placed.count({folderOf(c.Path), c.Record}), kept ? 1u : 0u) << image << " " << c.Case;
    }
    EXPECT_EQ(volume->FullPath(volume->Directories.Find(5)), u"C:\\");
    EXPECT_FALSE(volume->HasLiveFiles);  // an image's paths lead nowhere on this machine

    auto dump = TNTFS_FILES::CreateForFile(NtfsImages + image + ".mft");
    dump->Scan();
    EXPECT_EQ(dump->Entries.size(), volume->Entries.size()) << image;
    EXPECT_FALSE(dump->HasLiveFiles);
  }
}

TEST(Volume, LoadsTheVolumesCaseTable) {
  const TCaseTableGuard caseTable;
  ASSERT_NE(UpcaseTable[0xE9], 0xC9);
  TNTFS_FILES::CreateForDrive(NtfsImages + std::string("basic.img"));
  EXPECT_EQ(UpcaseTable[0xE9], 0xC9);  // é
  EXPECT_EQ(UpcaseTable[u'a'], u'A');
}

TEST(Volume, OpenErrors) {
  const TCaseTableGuard caseTable;
  const std::string missing = (TempDir() / "no-such.img").string();
#ifdef _WIN32
  const std::string noSuchFile = WinErrorText(ERROR_FILE_NOT_FOUND);
#else
  const std::string noSuchFile = "No such file or directory";
#endif
  EXPECT_EQ(OpenError(missing), "Could not open volume " + missing + ", Error: " + noSuchFile);
  const std::string tiny = ImageCopy("basic", "tiny.img", 100);
  EXPECT_EQ(OpenError(tiny),
            "Could not get volume data for " + tiny + ", Error: the volume is shorter than a boot sector");
  const std::string notNtfs = NtfsImages + "basic.mft";
  EXPECT_EQ(OpenError(notNtfs), "Could not get volume data for " + notNtfs + ", Error: not an NTFS file system");
  EXPECT_EQ(OpenError(TempDir().string()).rfind("Could not get volume data for ", 0), 0u);
  const uint64_t mft = MftOffset("basic");
  EXPECT_EQ(OpenError(ImageCopy("basic", "bad0.img", 0, mft, std::vector<uint8_t>(1024, 0))),
            "Could not decode first MFT record!");
  EXPECT_EQ(OpenError(ImageCopy("basic", "bad10.img", 0, mft + 10 * 1024, std::vector<uint8_t>(4, 0))),
            "Could not decode first MFT Upcase record!");
}

TEST(Volume, FileSystemReplies) {
  // The volume data record as the file system gives it.
  TVolumeData sent;
  sent.TotalClusters = 1 << 20;
  sent.BytesPerSector = 512;
  sent.BytesPerCluster = 4096;
  sent.BytesPerFileRecordSegment = 1024;
  sent.MftValidDataLength = 1024 * 300;
  sent.MftStartLcn = 786432;
  uint8_t reply[96];
  std::memcpy(reply, &sent, sizeof reply);
  TVolumeData got;
  ASSERT_TRUE(ParseVolumeDataReply(reply, sizeof reply, got));
  EXPECT_EQ(got.BytesPerCluster, 4096u);
  EXPECT_EQ(got.MftValidDataLength, 1024u * 300);
  EXPECT_EQ(got.MftStartLcn, 786432u);
  EXPECT_FALSE(ParseVolumeDataReply(reply, 95, got));
  for (auto spoil :
       {+[](TVolumeData& d) { d.BytesPerFileRecordSegment = 0; },  // nothing to divide by
        +[](TVolumeData& d) { d.BytesPerCluster = 3000; }, +[](TVolumeData& d) { d.MftStartLcn = d.TotalClusters; }}) {
    TVolumeData bad = sent;
    spoil(bad);
    std::memcpy(reply, &bad, sizeof reply);
    EXPECT_FALSE(ParseVolumeDataReply(reply, sizeof reply, got));
  }

  // A single record: taken when the reply is for it, zeros when the file system answered with
  // the nearest lower record in use, and never more than a record's bytes.
  std::vector<uint8_t> record(12 + 1024, 0xAB);
  const uint64_t reference = 42 | (uint64_t(7) << 48);
  const uint32_t length = 4096;
  std::memcpy(record.data(), &reference, 8);
  std::memcpy(record.data() + 8, &length, 4);
  std::vector<uint8_t> dest(1024, 1);
  ASSERT_TRUE(TakeFileRecordReply(record.data(), record.size(), 42, dest.data(), 1024));
  EXPECT_EQ(dest, std::vector<uint8_t>(1024, 0xAB));
  ASSERT_TRUE(TakeFileRecordReply(record.data(), record.size(), 43, dest.data(), 1024));
  EXPECT_EQ(dest, std::vector<uint8_t>(1024, 0));
  EXPECT_FALSE(TakeFileRecordReply(record.data(), 11, 42, dest.data(), 1024));
}

TEST(Volume, BootSectorFieldsAreCheckedBeforeUse) {
  const TCaseTableGuard caseTable;
  uint8_t good[512];
  {
    std::ifstream in(NtfsImages + "basic.img", std::ios::binary);
    in.read(reinterpret_cast<char*>(good), sizeof good);
  }
  TVolumeData data;
  ASSERT_EQ(ParseNtfsBootSector(good, sizeof good, data), "");
  ASSERT_EQ(data.TotalClusters, 4095u);
  struct TCase {
    uint32_t Offset;
    uint64_t Value;
    int Bytes;
    std::string Reason;  // empty: accepted
  };
  const std::string perSector = "bytes per sector", perCluster = "sectors per cluster",
                    perRecord = "clusters per MFT record", outside = "lies outside the volume";
  const TCase cases[] = {
      {ntfs::boot::OemId, 0x4E544653, 4, "not an NTFS file system"},  // "SFTN"
      {ntfs::boot::BytesPerSector, 0, 2, perSector},
      {ntfs::boot::BytesPerSector, 1000, 2, perSector},
      {ntfs::boot::BytesPerSector, 128, 2, perSector},
      {ntfs::boot::BytesPerSector, 8192, 2, perSector},
      {ntfs::boot::SectorsPerCluster, 0, 1, perCluster},
      {ntfs::boot::SectorsPerCluster, 3, 1, perCluster},
      {ntfs::boot::SectorsPerCluster, 0x81, 1, perCluster},  // 2^127 sectors
      {ntfs::boot::SectorsPerCluster, 0xE0, 1, perCluster},  // 2^32 sectors
      {ntfs::boot::SectorsPerCluster, 0xF3, 1, perCluster},  // 4 MiB clusters
      {ntfs::boot::SectorsPerCluster, 0xF4, 1, ""},          // 2 MiB clusters
      {ntfs::boot::ClustersPerRecord, 0, 1, perRecord},
      {ntfs::boot::ClustersPerRecord, 3, 1, perRecord},     // 3 clusters of 4 KiB
      {ntfs::boot::ClustersPerRecord, 0x81, 1, perRecord},  // 2^127 bytes
      {ntfs::boot::ClustersPerRecord, 0xEF, 1, perRecord},  // 128 KiB
      {ntfs::boot::ClustersPerRecord, 0xF8, 1, perRecord},  // 256 bytes, below a sector
      {ntfs::boot::ClustersPerRecord, 1, 1, ""},            // one cluster of 4 KiB
      {ntfs::boot::TotalSectors, 0, 8, "no sectors"},
      {ntfs::boot::TotalSectors, ~0ull, 8, "sector count is too large"},
      {ntfs::boot::MftCluster, 4095, 8, outside},
      {ntfs::boot::MftCluster, 1ull << 63, 8, outside},
  };
  for (const TCase& c : cases) {
    uint8_t sector[512];
    std::memcpy(sector, good, sizeof sector);
    std::memcpy(sector + c.Offset, &c.Value, c.Bytes);
    const std::string reason = ParseNtfsBootSector(sector, sizeof sector, data);
    const std::string what = std::to_string(c.Offset) + "=" + std::to_string(c.Value);
    if (c.Reason.empty()) EXPECT_EQ(reason, "") << what;
    else EXPECT_NE(reason.find(c.Reason), std::string::npos) << what << ": " << reason;
  }
  // As the volume's open error.
  const std::string image = ImageCopy("basic", "bad-cluster.img", 0, ntfs::boot::SectorsPerCluster, {0x81});
  EXPECT_EQ(OpenError(image), "Could not get volume data for " + image +
                                  ", Error: the boot sector's sectors per cluster (0x81) gives no "
                                  "cluster size from one sector to 2 MiB");
}

TEST(Volume, ImagesCutInsideTheirMftFailAtTheByte) {
  const TCaseTableGuard caseTable;
  // Batches read by the runs of record 0 (basic) and records fetched one by one through the
  // complete run list (fragmented): the first record beyond the cut fails the scan, by its byte.
  for (const auto& [image, cut] : {std::pair{"basic", 3000 * 4096 + 2048}, {"fragmented", 1900 * 4096}}) {
    auto engine = TNTFS_FILES::CreateForDrive(ImageCopy(image, "cut.img", cut));
    engine->Scan();
    const auto runs = ReadMftRunsTsv(image);
    uint64_t failsAt = 0;
    for (uint64_t n = 0; !failsAt; ++n)
      if (const uint64_t at = RecordByteOffset(runs, n, 4096, 1024); at + 1024 > uint64_t(cut))
        failsAt = std::max<uint64_t>(at, cut);
    EXPECT_TRUE(engine->Failed) << image;
    EXPECT_EQ(engine->ErrorMessage, "Could not read the MFT at byte " + std::to_string(failsAt) +
                                        ": the volume ends at byte " + std::to_string(cut))
        << image;
  }
}

TEST(Volume, ImpossibleMftRunsAreRefusedAtOpen) {
  const TCaseTableGuard caseTable;
  const uint64_t size = Field("basic", "mft_data_size");
  struct TCase {
    const char* What;
    std::vector<std::pair<uint64_t, int64_t>> Runs;
    std::string Error;
  };
  const std::string corrupt = "The MFT's run list is corrupt: ";
  const TCase cases[] = {
      {"a run beyond the end",
       {{uint64_t(1) << 40, 4}},
       corrupt + "run 1 (1099511627776 clusters from cluster 4) lies outside the volume of 4095 clusters"},
      {"a run before the start", {{511, 4}, {4, -10}}, corrupt + "run 2 starts outside the volume"},
      {"overlapping runs", {{511, 4}, {400, 10}}, corrupt + "runs 1 and 2 overlap"},
      {"too few clusters", {{511, 4}}, corrupt + "its runs hold 2044 records of the 3425 that its valid length gives"},
  };
  for (const TCase& c : cases) {
    const std::string path = ImageCopy("basic", "runs.img");
    EditRecord(path, "basic", 0, WithRuns(ntfs::type::Data, EncodeRuns(c.Runs)));
    EXPECT_EQ(OpenError(path), c.Error) << c.What;
  }
  // A volume that claims to be huge, with an MFT as long: room is reserved for what the image
  // holds, and the scan ends with a read error where the image ends.
  const std::string path = ImageCopy("basic", "huge.img");
  EditRecord(path, "basic", 0, WithRuns(ntfs::type::Data, EncodeRuns({{uint64_t(1) << 40, 4}}), uint64_t(1) << 52));
  const uint64_t sectors = uint64_t(1) << 50;
  std::fstream(path, std::ios::in | std::ios::out | std::ios::binary)
      .seekp(ntfs::boot::TotalSectors)
      .write(reinterpret_cast<const char*>(&sectors), 8);
  auto engine = TNTFS_FILES::CreateForDrive(path);
  engine->Scan();
  EXPECT_TRUE(engine->Failed);
  EXPECT_EQ(engine->ErrorMessage, "Could not read the MFT at byte 16777216: the volume ends at byte 16777216");
  EXPECT_GT(size, 0u);
}

TEST(Volume, NothingBeyondTheMftsValidLengthIsRead) {
  const TCaseTableGuard caseTable;
  // The valid length ends inside the first run, just before record 107 (a file in use, in
  // folder 106): batches stop there, on a volume as in a dump.
  const std::string path = ImageCopy("basic", "valid-length.img");
  EditRecord(path, "basic", 0, [](std::vector<uint8_t>& r) {
    const uint64_t attr = FindAttribute(r.data(), r.size(), ntfs::type::Data);
    const uint64_t valid = 107 * 1024;
    std::memcpy(&r[attr + ntfs::nonresident::ValidSize], &valid, 8);
  });
  auto engine = TNTFS_FILES::CreateForDrive(path);
  uint64_t last = 0;
  engine->SourceAs<TMftScan>()->WorkerRecordHook = [&](uint64_t n) { last = std::max(last, n); };
  engine->Scan();
  ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
  EXPECT_EQ(last, 106u);
  std::set<uint64_t> named;
  for (const TFileEntry* e : engine->Entries)
    if (e->HasName()) named.insert(e->RecordNumber());
  EXPECT_EQ(named.count(106), 1u);
  EXPECT_EQ(*named.rbegin(), 106u);
}

TEST(Volume, DamagedCaseTableAndRunListRecordsAreErrors) {
  const TCaseTableGuard caseTable;
  // An image that ends in the middle of $UpCase: the table in use stays as it was.
  const auto [upcaseAt, upcaseClusters] = FirstRun("basic", ntfs::records::UpCase, ntfs::type::Data);
  ASSERT_EQ(upcaseClusters, 32u);
  const uint64_t half = (upcaseAt + 16) * 4096;
  std::string path = ImageCopy("basic", "upcase.img", half);
  UpcaseTable[0xE9] = 0xE9;
  UpcaseTable[0x101] = 0x42;  // marks the table in use: the volume's maps U+0101 to U+0100
  EXPECT_EQ(OpenError(path), "Could not read the volume's case table ($UpCase) at byte " + std::to_string(half) +
                                 ": the volume ends at byte " + std::to_string(half));
  EXPECT_EQ(UpcaseTable[0xE9], 0xE9);  // é: not half of the volume's table
  EXPECT_EQ(UpcaseTable[0x101], 0x42);

  // fragmented keeps $MFT's attribute list in a cluster of its own, and part of the run list
  // in extension record 15.
  path = ImageCopy("fragmented", "list.img");
  EditRecord(path, "fragmented", 0, WithRuns(ntfs::type::AttributeList, EncodeRuns({{1, 5000}})));
  EXPECT_EQ(OpenError(path), "Could not read the MFT's attribute list at byte " + std::to_string(5000 * 4096) +
                                 ": the volume ends at byte 8388608");
  path = ImageCopy("fragmented", "extension.img");
  EditRecord(path, "fragmented", 15, [](std::vector<uint8_t>& r) { std::memcpy(r.data(), "BAAD", 4); });
  EXPECT_EQ(OpenError(path), "Could not decode MFT record 15, which holds part of the MFT's run list");
}

TEST(Volume, DumpsEqualTheMftByteForByte) {
  const TCaseTableGuard caseTable;
  for (const char* image : {"basic", "fragmented", "c512"}) {
    const std::string target = (TempDir() / (std::string(image) + ".MFT")).string();
    DumpMftFile(NtfsImages + image + ".img", target);
    std::ifstream a(target, std::ios::binary), b(NtfsImages + image + ".mft", std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(a)), {}), want((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(got.size(), want.size()) << image;
    EXPECT_TRUE(got == want) << image;
  }
}

TEST(Volume, FailedDumpsLeaveNoFile) {
  const TCaseTableGuard caseTable;
  const std::string target = (TempDir() / "failed.MFT").string();
  EXPECT_THROW(DumpMftFile((TempDir() / "no-such.img").string(), target), TEngineError);
  EXPECT_FALSE(fs::exists(target));
  // The image ends inside the MFT: reading it fails half way.
  EXPECT_THROW(DumpMftFile(ImageCopy("basic", "cut-dump.img", 3000 * 4096), target), TEngineError);
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
