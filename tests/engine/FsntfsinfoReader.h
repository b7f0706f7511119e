#pragma once
// Reads the text that `fsntfsinfo -E all` prints for an MFT dump: per record its allocation, base
// reference, names, unnamed data size, modification time and attributes, with attributes of
// extension records already shown under their base record.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvelo::test {

struct TExpectedName {
  std::string Name;  // UTF-8
  uint64_t Parent = 0;
  int NameSpace = 0;
  std::string PathHint;
};

struct TExpectedRecord {
  bool Allocated = false;
  uint64_t BaseRecord = 0;  // 0 for a base record
  bool IsFolder = false;    // has a file name index ($I30)
  bool HasStandardInfo = false;
  std::string Modified;  // ISO 8601 UTC, cut to the millisecond
  uint32_t Attributes = 0;
  bool HasData = false;
  uint64_t DataSize = 0;  // unnamed data stream
  std::vector<TExpectedName> Names;
};

std::map<uint64_t, TExpectedRecord> ReadFsntfsinfo(const std::string& path);

}  // namespace tarvelo::test
