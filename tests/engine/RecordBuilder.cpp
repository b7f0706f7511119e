/*
 * Builds synthetic MFT records byte by byte and writes them out as dump files for tests. Each
 * attribute method lays out its own padded buffer and passes it on to Raw, which appends it at
 * Pos; Build then returns a finished copy, leaving the builder itself unchanged. The helpers
 * further down produce whole records and a base set of 24, to which a test appends its own. A
 * record's number is its place in the vector, so the order of the pushes matters.
 */
#include "RecordBuilder.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace tarvelo::test {

namespace {
// Rounds up to a multiple of 8: 13 becomes 20, and clearing the low three bits gives 16.
size_t Align8(size_t n) { return (n + 7) & ~size_t(7); }
}  // namespace

TRecordBuilder& TRecordBuilder::Resident(uint32_t type, const std::vector<uint8_t>& value, const std::u16string& name) {
  const size_t nameOffset = ntfs::resident::HeaderSize;
  // The value follows the name, which takes two bytes per UTF-16 unit, at the next multiple of 8.
  // The name's length is stored in a single byte, so it must not exceed 255 units.
  const size_t valueOffset = Align8(nameOffset + 2 * name.size());
  std::vector<uint8_t> a(Align8(valueOffset + value.size()), 0);
  PutAt(a, ntfs::attr::Type, type);
  PutAt(a, ntfs::attr::Length, static_cast<uint32_t>(a.size()));
  a[ntfs::attr::NonResident] = 0;
  a[ntfs::attr::NameLength] = static_cast<uint8_t>(name.size());
  PutAt(a, ntfs::attr::NameOffset, static_cast<uint16_t>(nameOffset));
  PutAt(a, ntfs::resident::ValueLength, static_cast<uint32_t>(value.size()));
  PutAt(a, ntfs::resident::ValueOffset, static_cast<uint16_t>(valueOffset));
  std::memcpy(a.data() + nameOffset, name.data(), 2 * name.size());
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!value.empty()) std::memcpy(a.data() + valueOffset, value.data(), value.size());
  return Raw(a);
}

// The run bytes are copied as given and not checked against dataSize, so a test can make the two
// disagree. The same figure goes into all three size fields, without rounding the allocated size
// up to clusters.
TRecordBuilder& TRecordBuilder::NonResidentData(uint64_t dataSize, const std::vector<uint8_t>& runs,
                                                const std::u16string& name) {
  const size_t nameOffset = ntfs::nonresident::HeaderSize;
  const size_t runsOffset = Align8(nameOffset + 2 * name.size());
  std::vector<uint8_t> a(Align8(runsOffset + runs.size()), 0);
  PutAt(a, ntfs::attr::Type, ntfs::type::Data);
  PutAt(a, ntfs::attr::Length, static_cast<uint32_t>(a.size()));
  a[ntfs::attr::NonResident] = 1;
  a[ntfs::attr::NameLength] = static_cast<uint8_t>(name.size());
  PutAt(a, ntfs::attr::NameOffset, static_cast<uint16_t>(nameOffset));
  PutAt(a, ntfs::nonresident::RunsOffset, static_cast<uint16_t>(runsOffset));
  PutAt(a, ntfs::nonresident::AllocatedSize, dataSize);
  PutAt(a, ntfs::nonresident::DataSize, dataSize);
  PutAt(a, ntfs::nonresident::ValidSize, dataSize);
  std::memcpy(a.data() + nameOffset, name.data(), 2 * name.size());
  if (!runs.empty()) std::memcpy(a.data() + runsOffset, runs.data(), runs.size());
  return Raw(a);
}

TRecordBuilder& TRecordBuilder::AttributeList(const std::vector<std::pair<uint32_t, uint64_t>>& entries,
                                              int zeroLengthAt) {
  constexpr size_t size = ntfs::attrlist::EntrySize;
  std::vector<uint8_t> v(size * entries.size(), 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    PutAt(v, size * i + ntfs::attrlist::Type, entries[i].first);
    // The entry at index zeroLengthAt claims a length of 0 but still occupies its full space, so
    // the entries after it stay in place. An index that matches no entry, such as a negative one,
    // leaves them all regular.
    PutAt(v, size * i + ntfs::attrlist::Length, static_cast<uint16_t>(int(i) == zeroLengthAt ? 0 : size));
    PutAt(v, size * i + ntfs::attrlist::RecordRef, entries[i].second);
  }
  return Resident(ntfs::type::AttributeList, v);
}

TRecordBuilder& TRecordBuilder::Raw(const std::vector<uint8_t>& attribute) {
  // The 8 spare bytes leave room for the end marker that Build writes at Pos. The check comes
  // before the copy, so a throw leaves the record as it was.
  if (Pos + attribute.size() + 8 > Bytes.size()) throw std::length_error("record is full");
  std::memcpy(&Bytes[Pos], attribute.data(), attribute.size());
  Pos += attribute.size();
  return *this;
}

std::vector<uint8_t> TRecordBuilder::Build(bool withEnd) const {
  std::vector<uint8_t> b = Bytes;
  // The marker has to be written before the sector ends are swapped below, as it may lie across
  // one of them.
  if (withEnd) std::memset(&b[Pos], 0xFF, 4);
  const uint16_t usn = 0x0102;
  std::memcpy(&b[UsaOffset], &usn, 2);
  // NTFS update sequence: the last two bytes of each 512-byte sector are saved in the array, then
  // overwritten with the sequence number. For i = 1, bytes 510 and 511 go to UsaOffset + 2; for i
  // = 2, bytes 1022 and 1023 go to UsaOffset + 4. Saving must come first, or the original bytes
  // are lost.
  for (size_t i = 1; i <= 2; ++i) {
    std::memcpy(&b[UsaOffset + 2 * i], &b[i * 512 - 2], 2);
    std::memcpy(&b[i * 512 - 2], &usn, 2);
  }
  return b;
}

namespace {

// Every test runs as a program of its own: each folder goes when its program ends (one that
// crashes leaves it behind to be looked at).
struct TTempFolder {
  // The process id in the name keeps test programs that run at the same time out of each other's
  // folders.
  std::filesystem::path Path = std::filesystem::temp_directory_path() / ("tarvelo-test-" + std::to_string(::getpid()));
  TTempFolder() { std::filesystem::create_directories(Path); }
  ~TTempFolder() {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
};

}  // namespace

std::filesystem::path TempDir() {
  // Created on the first call and shared by later ones; it is destroyed, and the folder with it,
  // at normal program exit.
  static const TTempFolder folder;
  return folder.Path;
}

// Records are written back to back without a header. Using a name again in the same program
// replaces the earlier dump.
std::filesystem::path WriteDump(const std::string& name, const std::vector<std::vector<uint8_t>>& records) {
  const auto path = TempDir() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& r : records) out.write(reinterpret_cast<const char*>(r.data()), r.size());
  return path;
}

std::vector<uint8_t> FolderRecord(uint64_t parent, const std::u16string& name) {
  return TRecordBuilder(3).StandardInfo(SampleFileTime, 0x10).FileName(Ref(parent), name, 1, NameOfFolder).Build();
}

std::vector<uint8_t> FileRecord(uint64_t parent, const std::u16string& name, uint32_t size) {
  TRecordBuilder b(1);
  b.StandardInfo(SampleFileTime, 0x20).FileName(Ref(parent), name);
  // Data of up to 512 bytes is kept inside the record, so a size of 400 is resident and 2000 is
  // not. Size 0 still gets a data attribute, an empty resident one.
  if (size <= 512) b.ResidentData(size);
  else b.NonResidentData(size);
  return b.Build();
}

std::vector<std::vector<uint8_t>> SystemRecords() {
  std::vector<std::vector<uint8_t>> r;
  r.push_back(TRecordBuilder(1)
                  .StandardInfo(SampleFileTime, 6)
                  .FileName(Ref(5), u"$MFT")
                  .NonResidentData(24 * 1024, {0x11, 0x06, 0x10, 0})
                  .Build());
  r.push_back(FileRecord(5, u"$MFTMirr", 100));
  r.push_back(FileRecord(5, u"$LogFile", 200));
  r.push_back(FileRecord(5, u"$Volume", 0));
  r.push_back(FileRecord(5, u"$AttrDef", 300));
  // The root is record 5 and names itself as its parent.
  r.push_back(TRecordBuilder(3).StandardInfo(SampleFileTime, 0x16).FileName(Ref(5, 5), u".").Build());
  // Zero-filled records take up numbers 6 to 23, so the first record a test appends is number 24.
  for (int i = 6; i < 24; ++i) r.push_back(std::vector<uint8_t>(TRecordBuilder::Size, 0));
  return r;
}

std::filesystem::path OddNamesDump() {
  auto r = SystemRecords();
  // The two files below refer to this folder as 24, so a record inserted before it would break
  // their parent links.
  r.push_back(FolderRecord(5, u"Odd\\name"));                // 24
  r.push_back(FileRecord(24, u"tab\there", 3000));           // 25
  r.push_back(FileRecord(24, u"line\nfeed\rreturn", 2000));  // 26
  r.push_back(FileRecord(5, u"caf\u00e9.mp3", 400));         // 27
  r.push_back(FileRecord(5, u"song.MP3", 400));              // 28
  return WriteDump("odd.MFT", r);
}

}  // namespace tarvelo::test
