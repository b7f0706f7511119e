/*
 * Draws plausible NTFS timestamps and lays out attribute values byte by byte at fixed offsets. The
 * time functions seed a generator from the hash they are given, so equal arguments give equal
 * times as long as the order of the draws stays the same. StandardInformation, FileName and
 * IndexRoot each ask the record writer for a resident value of the exact size and fill it in
 * place. AttrListEntry works instead on space the caller already holds, and returns where the next
 * entry goes.
 */
#include "Attributes.h"

#include <algorithm>
#include <cstring>

#include "Plan.h"
#include "Random.h"

namespace tarvelo::synthetic {

namespace {

// Times count units of 100 ns, so a second is ten million of them.
constexpr uint64_t Second = 10'000'000ull, Day = 86'400 * Second;
constexpr uint64_t Year1998 = 125'281'152'000'000'000ull, DosEpoch = 119'600'064'000'000'000ull;

// Copying the bytes lets a value land at any offset, aligned or not; they go out in the byte order
// of the machine.
template <class T>
void Put(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

}  // namespace

TTimes FileTimes(uint64_t hash, uint64_t around) {
  TRng rng(hash);
  TTimes t;
  t.Created = around + rng.Below(Day);
  const double r = rng.Uniform();
  // Sixty percent are modified within 30 days of creation and thirty percent before it. The
  // earlier ones go back by a log-normal number of days with median 200, limited so that they do
  // not pass Year1998. The rest fall anywhere up to VolumeLastWrite; the fallback of 1 keeps the
  // range from wrapping below zero.
  if (r < 0.6) t.Modified = t.Created + rng.Below(30 * Day);
  else if (r < 0.9)
    t.Modified = t.Created - std::min<uint64_t>(t.Created - Year1998, uint64_t(rng.LogNormal(200, 1)) * Day);
  else t.Modified = t.Created + rng.Below(VolumeLastWrite > t.Created ? VolumeLastWrite - t.Created : 1);
  if (rng.Chance(0.0005)) t.Modified = DosEpoch;  // from a FAT volume, never touched since
  else t.Modified += rng.Below(Second);
  // This cap must come before Changed and Accessed, which build on Modified.
  t.Modified = std::min(t.Modified, VolumeLastWrite);
  t.Changed = std::min(std::max(t.Created, t.Modified) + rng.Below(Day), VolumeLastWrite);
  t.Accessed = std::min(t.Changed + rng.Below(10 * Day), VolumeLastWrite);
  return t;
}

TTimes FolderTimes(uint64_t hash, uint64_t around) {
  TRng rng(hash);
  TTimes t;
  t.Created = around + rng.Below(Second);
  t.Modified = t.Created + rng.Below(VolumeLastWrite > t.Created ? VolumeLastWrite - t.Created : 1);
  t.Changed = t.Accessed = t.Modified;
  return t;
}

TTimes SameTimes(uint64_t time) { return {time, time, time, time}; }

void StandardInformation(TRecordWriter& w, const TTimes& t, uint32_t attributes, uint32_t securityId, uint64_t usn) {
  uint8_t* v = w.Resident(attr::StandardInformation, StandardInformationSize);
  Put<uint64_t>(v + 0, t.Created);
  Put<uint64_t>(v + 8, t.Modified);
  Put<uint64_t>(v + 16, t.Changed);
  Put<uint64_t>(v + 24, t.Accessed);
  Put<uint32_t>(v + 32, attributes);
  Put<uint32_t>(v + 52, securityId);
  Put<uint64_t>(v + 64, usn);
}

void FileName(TRecordWriter& w, uint64_t parentRef, const TTimes& t, uint64_t allocated, uint64_t size,
              uint32_t nameFlags, uint8_t nameSpace, const TName& name) {
  uint8_t* v = w.Resident(attr::FileName, FileNameValueSize(name.Length), nullptr, 0, true);
  Put<uint64_t>(v + 0, parentRef);
  // The times a name keeps are those of when it was made; NTFS updates them rarely.
  Put<uint64_t>(v + 8, t.Created);
  Put<uint64_t>(v + 16, t.Created);
  Put<uint64_t>(v + 24, t.Created);
  Put<uint64_t>(v + 32, t.Created);
  Put<uint64_t>(v + 40, allocated);
  Put<uint64_t>(v + 48, size);
  Put<uint32_t>(v + 56, nameFlags);
  v[64] = uint8_t(name.Length);
  v[65] = nameSpace;
  std::memcpy(v + 66, name.Units, 2 * name.Length);
}

// The length is rounded up to a multiple of 8: 32 bytes without a name, 40 for a name of four
// units (26 + 8 = 34). The caller must have reserved that much.
uint8_t* AttrListEntry(uint8_t* at, uint32_t type, uint64_t recordRef, uint16_t attributeId, const char16_t* name,
                       uint8_t nameLength) {
  const uint32_t length = AttrListEntrySize(nameLength);
  Put<uint32_t>(at + 0, type);
  Put<uint16_t>(at + 4, uint16_t(length));
  at[6] = nameLength;
  at[7] = 26;
  Put<uint64_t>(at + 8, 0);  // lowest VCN
  Put<uint64_t>(at + 16, recordRef);
  Put<uint16_t>(at + 24, attributeId);
  if (nameLength) std::memcpy(at + 26, name, 2 * nameLength);
  return at + length;
}

void IndexRoot(TRecordWriter& w, const char16_t* name, uint8_t nameLength, bool large, uint32_t indexedType,
               uint32_t collation) {
  uint8_t* v = w.Resident(attr::IndexRoot, IndexRootValueSize(large), name, nameLength);
  Put<uint32_t>(v + 0, indexedType);
  Put<uint32_t>(v + 4, collation);
  Put<uint32_t>(v + 8, 4096);
  v[12] = 1;  // clusters per index block
  // The last entry takes 8 bytes more in a large index, so the index length is 40 there and 32 in
  // a small one.
  const uint32_t entry = large ? 24 : 16;
  Put<uint32_t>(v + 16, 16);          // entries offset, from the index header
  Put<uint32_t>(v + 20, 16 + entry);  // index length
  Put<uint32_t>(v + 24, 16 + entry);  // allocated
  v[28] = large;                      // entries in index blocks
  // The last entry: no key; in a large index it points to the first block.
  Put<uint16_t>(v + 32 + 8, uint16_t(entry));
  // Flag 2 marks the last entry, and flag 1 says it has a block below it.
  Put<uint32_t>(v + 32 + 12, large ? 3 : 2);
}

}  // namespace tarvelo::synthetic
