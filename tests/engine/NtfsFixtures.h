#pragma once
// The NTFS fixture images made by tests/fixtures/ntfs/make-fixtures.sh, and what an independent
// reader found in them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FileTable.h"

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

// A scanned table against the expected names, by the table's rules: one entry per folder for
// the names of a record in that folder, nothing deeper than 256 levels below the root.
// Returns the differences, empty when none.
std::vector<std::string> CompareWithNames(const TNTFS_FILES& engine,
                                          const std::vector<TListedName>& names);

}  // namespace tarvelo::test
