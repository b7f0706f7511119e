/*
 * Builds one FILE record in place in the caller's buffer. Begin clears the buffer and writes the
 * header, each Resident or NonResident call appends one attribute at Pos, and Finish closes the
 * record, so the calls must come in that order. Pos and AttributeId are the only state carried
 * from one attribute to the next. Finish comes last because it overwrites the final two bytes of
 * both sectors, which may belong to an attribute's value.
 */
#include "RecordWriter.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace tarvelo::synthetic {

namespace {

// UsaCount is 1024 / 512 + 1 = 3 words: the sequence number and one saved word per sector. They
// end at 0x30 + 6 = 0x36, so 0x38 is the next multiple of 8 for an attribute.
constexpr uint16_t UsaOffset = 0x30, UsaCount = RecordSize / SectorSize + 1, FirstAttribute = 0x38;

template <class T>
void Put(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

}  // namespace

void RecordOverflow(uint64_t number) {
  throw std::logic_error("record " + std::to_string(number) + " does not fit in " + std::to_string(RecordSize) +
                         " bytes");
}

void TRecordWriter::Begin(uint8_t* record, uint64_t number, uint16_t sequence, uint16_t flags, uint64_t baseRef,
                          uint64_t lsn) {
  Record = record;
  std::memset(Record, 0, RecordSize);
  std::memcpy(Record, "FILE", 4);
  Put<uint16_t>(Record + 0x04, UsaOffset);
  Put<uint16_t>(Record + 0x06, UsaCount);
  Put<uint64_t>(Record + 0x08, lsn);
  Put<uint16_t>(Record + 0x10, sequence);
  Put<uint16_t>(Record + 0x14, FirstAttribute);
  Put<uint16_t>(Record + 0x16, flags);
  Put<uint32_t>(Record + 0x1C, uint32_t(RecordSize));
  Put<uint64_t>(Record + 0x20, baseRef);
  Put<uint32_t>(Record + 0x2C, uint32_t(number));
  Pos = FirstAttribute;
  AttributeId = 0;
}

uint8_t* TRecordWriter::Resident(uint32_t type, uint32_t valueLength, const char16_t* name, uint8_t nameLength,
                                 bool indexed) {
  // Both offsets are rounded to 8: a name of 4 units and a value of 60 bytes give a value offset
  // of 32 and a length of 96.
  const size_t valueOffset = Align8(24 + 2 * nameLength);
  const size_t length = Align8(valueOffset + valueLength);
  if (length > Room()) RecordOverflow(*reinterpret_cast<const uint32_t*>(Record + 0x2C));
  uint8_t* a = Record + Pos;
  Put<uint32_t>(a + 0, type);
  Put<uint32_t>(a + 4, uint32_t(length));
  a[8] = 0;
  a[9] = nameLength;
  Put<uint16_t>(a + 10, 24);
  Put<uint16_t>(a + 14, AttributeId++);
  Put<uint32_t>(a + 16, valueLength);
  Put<uint16_t>(a + 20, uint16_t(valueOffset));
  a[22] = indexed;
  if (nameLength) std::memcpy(a + 24, name, 2 * nameLength);
  Pos += length;
  return a + valueOffset;
}

void TRecordWriter::NonResident(const TNonResident& n) {
  // The longer header has 8 more bytes at offset 64 for CompressedSize; the name, and after it the
  // runs, move back accordingly.
  const bool compressedHeader = n.CompressionUnit != 0 || (n.Flags & 0x8000);
  const size_t runsOffset = Align8((compressedHeader ? 72 : 64) + 2 * n.NameLength);
  const size_t length = Align8(runsOffset + n.RunsLength);
  if (length > Room()) RecordOverflow(*reinterpret_cast<const uint32_t*>(Record + 0x2C));
  uint8_t* a = Record + Pos;
  Put<uint32_t>(a + 0, n.Type);
  Put<uint32_t>(a + 4, uint32_t(length));
  a[8] = 1;
  a[9] = n.NameLength;
  Put<uint16_t>(a + 10, uint16_t(compressedHeader ? 72 : 64));
  Put<uint16_t>(a + 12, n.Flags);
  Put<uint16_t>(a + 14, AttributeId++);
  Put<uint64_t>(a + 16, 0);                            // lowest VCN
  Put<uint64_t>(a + 24, n.Vcns ? n.Vcns - 1 : ~0ull);  // highest VCN (-1 when empty)
  Put<uint16_t>(a + 32, uint16_t(runsOffset));
  Put<uint16_t>(a + 34, n.CompressionUnit);
  Put<uint64_t>(a + 40, n.Allocated);
  Put<uint64_t>(a + 48, n.DataSize);
  Put<uint64_t>(a + 56, n.ValidSize);
  if (compressedHeader) Put<uint64_t>(a + 64, n.CompressedSize);
  if (n.NameLength) std::memcpy(a + (compressedHeader ? 72 : 64), n.Name, 2 * n.NameLength);
  std::memcpy(a + runsOffset, n.Runs, n.RunsLength);
  Pos += length;
}

void TRecordWriter::SetLinks(uint16_t links) { Put<uint16_t>(Record + 0x12, links); }

void TRecordWriter::Finish(uint16_t updateSequence) {
  Put<uint32_t>(Record + Pos, 0xFFFFFFFFu);
  Put<uint32_t>(Record + 0x18, uint32_t(Pos + 8));
  Put<uint16_t>(Record + 0x28, AttributeId);
  Put<uint16_t>(Record + UsaOffset, updateSequence);
  for (size_t i = 1; i < UsaCount; ++i) {
    // For i = 1 this is byte 510, saved at 0x32; for i = 2 it is byte 1022, saved at 0x34.
    uint8_t* sectorEnd = Record + i * SectorSize - 2;
    std::memcpy(Record + UsaOffset + 2 * i, sectorEnd, 2);
    Put<uint16_t>(sectorEnd, updateSequence);
  }
}

}  // namespace tarvelo::synthetic
