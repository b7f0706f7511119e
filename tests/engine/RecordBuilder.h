#pragma once
// Builds raw NTFS file records as they lie on disk (update sequence applied), and dump files
// made of them, for decoder and pipeline tests.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "NtfsLayout.h"

namespace tarvelo::test {

constexpr uint64_t Ref(uint64_t record, uint16_t sequence = 1) { return record | (uint64_t(sequence) << 48); }
// 2020-01-02 03:04:05.678 UTC as FILETIME.
constexpr uint32_t NameOfFolder = ntfs::filename::IndexPresent;
constexpr uint64_t SampleFileTime = 132224078456780000ull;

class TRecordBuilder {
public:
  static constexpr size_t Size = 1024;
  static constexpr uint16_t UsaOffset = 48;
  static constexpr uint16_t FirstAttribute = 56;

  explicit TRecordBuilder(uint16_t flags = 1, uint64_t baseRef = 0) : Bytes(Size, 0) {
    std::memcpy(Bytes.data() + ntfs::record::Signature, "FILE", 4);
    Put16(ntfs::record::UsaOffset, UsaOffset);
    Put16(ntfs::record::UsaCount, 3);
    Put16(ntfs::record::FirstAttribute, FirstAttribute);
    Put16(ntfs::record::Flags, flags);
    Put64(ntfs::record::BaseRef, baseRef);
    Pos = FirstAttribute;
  }

  TRecordBuilder& StandardInfo(uint64_t modified, uint32_t attributes) {
    std::vector<uint8_t> v(ntfs::stdinfo::Size, 0);
    PutAt(v, ntfs::stdinfo::Modified, modified);
    PutAt(v, ntfs::stdinfo::Attributes, attributes);
    return Resident(ntfs::type::StandardInformation, v);
  }
  TRecordBuilder& FileName(uint64_t parentRef, const std::u16string& name, uint8_t nameSpace = 1, uint32_t flags = 0) {
    std::vector<uint8_t> v(ntfs::filename::Name + 2 * name.size(), 0);
    PutAt(v, ntfs::filename::ParentRef, parentRef);
    PutAt(v, ntfs::filename::Flags, flags);
    v[ntfs::filename::NameLength] = static_cast<uint8_t>(name.size());
    v[ntfs::filename::Namespace] = nameSpace;
    std::memcpy(v.data() + ntfs::filename::Name, name.data(), 2 * name.size());
    return Resident(ntfs::type::FileName, v);
  }
  TRecordBuilder& ResidentData(uint32_t length, const std::u16string& streamName = u"") {
    return Resident(ntfs::type::Data, std::vector<uint8_t>(length, 0xAB), streamName);
  }
  TRecordBuilder& NonResidentData(uint64_t dataSize, const std::vector<uint8_t>& runs = {0},
                                  const std::u16string& streamName = u"");
  // Attribute list entries: (type, record reference), each 32 bytes; a length of 0 can be forced.
  TRecordBuilder& AttributeList(const std::vector<std::pair<uint32_t, uint64_t>>& entries, int zeroLengthAt = -1);
  TRecordBuilder& Resident(uint32_t type, const std::vector<uint8_t>& value, const std::u16string& name = u"");
  // Raw attribute bytes, for malformed cases.
  TRecordBuilder& Raw(const std::vector<uint8_t>& attribute);
  // Ends the attribute list and applies the update sequence: sector ends move into the array.
  std::vector<uint8_t> Build(bool withEnd = true) const;

  std::vector<uint8_t> Bytes;
  size_t Pos;

private:
  void Put16(size_t at, uint16_t v) { std::memcpy(&Bytes[at], &v, 2); }
  void Put64(size_t at, uint64_t v) { std::memcpy(&Bytes[at], &v, 8); }
  template <class T>
  static void PutAt(std::vector<uint8_t>& b, size_t at, T v) {
    std::memcpy(&b[at], &v, sizeof v);
  }
};

// Writes records (each Size bytes) one after another into a file; returns its path.
std::filesystem::path WriteDump(const std::string& name, const std::vector<std::vector<uint8_t>>& records);

// A minimal volume: records 0 to 4 ($MFT ... $Volume) in the root, the root itself (5) and
// unused records up to 23, so that user records start at 24.
std::vector<std::vector<uint8_t>> SystemRecords();
std::vector<uint8_t> FolderRecord(uint64_t parent, const std::u16string& name);
std::vector<uint8_t> FileRecord(uint64_t parent, const std::u16string& name, uint32_t size);

std::filesystem::path TempDir();
// Root, a folder "Odd\name" holding files with a tab, a newline and a carriage return in
// their names, and two files of equal size in the root (records 24 to 28).
std::filesystem::path OddNamesDump();

}  // namespace tarvelo::test
