// Sizes on disk read from a real NTFS volume made by ntfs-3g (compressed, sparse, resident, empty
// and plain files), against the clusters The Sleuth Kit's istat finds allocated to each file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "NtfsFixtures.h"
#ifndef _WIN32
#include "TestShell.h"
#endif

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

const std::string SizesImages = TARVELO_NTFS_SIZES_DIR "/";

// One line of sizes.istat.tsv: a file's unnamed $DATA as istat gives it.
struct TIstatFile {
  uint64_t Record = 0, Size = 0, OnDisk = 0;
  std::string How;  // resident, allocated, compressed, sparse, none (no unnamed data)
};

std::map<std::string, TIstatFile> ReadIstatTsv() {
  std::ifstream in(NtfsExpected + "sizes.istat.tsv");
  std::map<std::string, TIstatFile> files;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    TIstatFile f;
    std::string path;
    fields >> f.Record >> f.Size >> f.OnDisk >> f.How;
    fields.ignore(1);
    std::getline(fields, path);
    files[path] = f;
  }
  return files;
}

// What each folder holds on disk and in length: the sum of the files below it.
std::map<std::string, std::pair<uint64_t, uint64_t>> FolderSums(const std::map<std::string, TIstatFile>& files) {
  std::map<std::string, std::pair<uint64_t, uint64_t>> sums;
  for (const auto& [path, f] : files) {
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      sums[path.substr(0, slash)].first += f.OnDisk;
      sums[path.substr(0, slash)].second += f.Size;
    }
    sums["."].first += f.OnDisk;
    sums["."].second += f.Size;
  }
  return sums;
}

enum class TRelation { None, Packed, RoundedUp };

// The files the image is there for, and how istat must see them: a change of ntfs-3g that
// stored them otherwise would leave the comparison below without its point.
struct TCase {
  const char* Path;
  const char* How;
  TRelation OnDisk;  // None: 0 bytes; Packed: fewer than its length; RoundedUp: its clusters
} const Cases[] = {
    {"sizes/plain/normal.bin", "allocated", TRelation::RoundedUp},
    {"sizes/plain/shrunk.bin", "allocated", TRelation::RoundedUp},
    {"sizes/plain/resident.txt", "resident", TRelation::None},
    {"sizes/plain/empty.txt", "resident", TRelation::None},
    {"sizes/compressed/text.txt", "compressed", TRelation::Packed},
    {"sizes/compressed/random.bin", "compressed", TRelation::RoundedUp},
    {"sizes/compressed/holes.bin", "compressed", TRelation::Packed},
    {"sizes/compressed/resident.txt", "resident", TRelation::None},
    {"sizes/compressed/empty.txt", "resident", TRelation::None},
    {"sizes/sparse/middle.bin", "sparse", TRelation::Packed},
    {"sizes/sparse/head.bin", "sparse", TRelation::Packed},
    {"sizes/sparse/all-hole.bin", "sparse", TRelation::None},
    {"sizes/sparse/many-runs.bin", "sparse", TRelation::Packed},  // data in two records
    {"$MFT", "allocated", TRelation::RoundedUp},
    {"$Secure", "none", TRelation::None},
};

TEST(NtfsSizes, TheFixtureHoldsEachKindOfStorage) {
  const auto files = ReadIstatTsv();
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_TRUE(files.count(c.Path));
    const TIstatFile& f = files.at(c.Path);
    EXPECT_EQ(f.How, c.How);
    const bool fits = c.OnDisk == TRelation::None     ? f.OnDisk == 0
                      : c.OnDisk == TRelation::Packed ? f.OnDisk > 0 && f.OnDisk < f.Size
                                                      : f.OnDisk >= f.Size && f.OnDisk < f.Size + 65536;
    EXPECT_TRUE(fits) << f.OnDisk << " bytes on disk for " << f.Size;
  }
}

// Every file and folder of a scan against istat: length, size on disk, folder totals of both.
void ExpectIstatSizes(TNTFS_FILES& engine, const std::string& source) {
  SCOPED_TRACE(source);
  const auto files = ReadIstatTsv();
  const auto folders = FolderSums(files);
  size_t filesSeen = 0, foldersSeen = 0;
  for (const TFileEntry* e : engine.Entries) {
    const std::string path = RelativePath(e);
    if (e->IsFolder()) {
      auto it = folders.find(path);
      if (it == folders.end()) continue;  // holds no file
      ++foldersSeen;
      EXPECT_EQ(engine.DiskSize(e), it->second.first) << "folder " << path;
      EXPECT_EQ(engine.ApparentSize(e), it->second.second) << "folder " << path;
      continue;
    }
    auto it = files.find(path);
    if (it == files.end()) {
      ADD_FAILURE() << "not listed by istat: " << path;
      continue;
    }
    ++filesSeen;
    EXPECT_EQ(engine.DiskSize(e), it->second.OnDisk) << path << " (" << it->second.How << ")";
    EXPECT_EQ(engine.ApparentSize(e), it->second.Size) << path;
  }
  EXPECT_EQ(filesSeen, files.size());
  EXPECT_EQ(foldersSeen, folders.size());
}

TEST(NtfsSizes, ImageAndDumpAgreeWithIstat) {
  for (const bool image : {true, false}) {
    auto engine = image ? TNTFS_FILES::CreateForDrive(SizesImages + "sizes.img")
                        : TNTFS_FILES::CreateForFile(SizesImages + "sizes.mft");
    engine->CollectDiskSizes = true;
    engine->Scan();
    ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
    engine->ComputeTotals(false);
    ExpectIstatSizes(*engine, image ? "image" : "dump");
    // Measured on disk, the sizes swap places and the totals follow.
    ASSERT_TRUE(engine->MeasureSizes(true));
    ExpectIstatSizes(*engine, image ? "image, on disk" : "dump, on disk");
  }
}

#ifndef _WIN32
// tarvelo-cli scan --size disk: the size column of each file and folder is its size on disk.
TEST(NtfsSizes, CliSizeDiskPrintsIstatFigures) {
  const auto files = ReadIstatTsv();
  const auto folders = FolderSums(files);
  const TRun run = RunShell("timeout 20 " TARVELO_CLI " scan " + Quote(SizesImages + "sizes.img") +
                            " --size disk --depth -1 --format tsv");
  ASSERT_EQ(run.Status, 0) << run.Out;
  std::istringstream lines(run.Out);
  size_t seen = 0;
  for (std::string line; std::getline(lines, line);) {
    // depth kind size total_size total_files total_folders modified attributes path
    std::istringstream fields(line);
    std::string depth, kind, size, total, skip, path;
    for (std::string* field : {&depth, &kind, &size, &total, &skip, &skip, &skip, &skip})
      std::getline(fields, *field, '\t');
    std::getline(fields, path);
    path = path.size() > 3 ? path.substr(3) : ".";  // after "C:\"
    std::replace(path.begin(), path.end(), '\\', '/');
    if (kind == "d" && folders.count(path)) {
      EXPECT_EQ(std::stoull(total), folders.at(path).first) << path;
      ++seen;
    } else if (kind == "f" && files.count(path)) {
      EXPECT_EQ(std::stoull(size), files.at(path).OnDisk) << path;
      ++seen;
    }
  }
  EXPECT_EQ(seen, files.size() + folders.size());
}
#endif

}  // namespace
