#pragma once
// The NTFS fixture images made by tests/fixtures/ntfs/make-fixtures.sh, and what an independent
// reader found in them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ScanEngine.h"

namespace tarvelo::test {

const std::string NtfsImages = TARVELO_NTFS_FIXTURES_DIR "/";
const std::string NtfsExpected = TARVELO_NTFS_EXPECTED_DIR "/";

struct TListedName {
  uint64_t Record = 0;
  bool Folder = false;
  uint64_t Size = 0;
  std::string Modified;
  std::string Path;  // relative, "/" between names, escaped; "." for the root
};

std::vector<TListedName> ReadNamesTsv(const std::string& image);
// An entry's path as those lists write it: relative to the root, "/" between names, escaped.
std::string RelativePath(const TFileEntry* entry);
std::map<std::string, std::string> ReadRecordsTxt(const std::string& image);

// $MFT's data runs as the independent reader gives them, adjacent runs merged.
struct TMftRun {
  uint64_t Vcn = 0, Lcn = 0, Length = 0;
  bool operator==(const TMftRun&) const = default;
};
std::vector<TMftRun> ReadMftRunsTsv(const std::string& image);
// A run list as absolute runs, cut to `clusters` and with adjacent runs merged, for comparing
// with ReadMftRunsTsv.
std::vector<TMftRun> AbsoluteRuns(const std::vector<TDataRun>& runs, uint64_t clusters);
// Where record n lies in an image, by those runs.
uint64_t RecordByteOffset(const std::vector<TMftRun>& runs, uint64_t n, uint64_t clusterSize, uint64_t recordSize);

// The records that the special cases of an image are about: NAME.cases.tsv.
struct TFixtureCase {
  std::string Case;
  uint64_t Record = 0;
  std::string Path;  // as in names.tsv
};
std::vector<TFixtureCase> ReadCasesTsv(const std::string& image);

// A scanned table against the expected names, by the table's rules: one entry per folder for
// the names of a record in that folder, nothing deeper than 256 levels below the root.
// Returns the differences, empty when none.
std::vector<std::string> CompareWithNames(const TNTFS_FILES& engine, const std::vector<TListedName>& names);

}  // namespace tarvelo::test
