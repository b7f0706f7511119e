#pragma once
// Writes one FILE record into a 1024-byte buffer the way NTFS lays it out: the header, the
// attributes in the order the caller gives them (ascending type codes), the end marker, and
// the update sequence (the last two bytes of each 512-byte sector saved in the array and
// replaced by the sequence number). Nothing is allocated.
#include <cstddef>
#include <cstdint>

namespace tarvelo::synthetic {

constexpr size_t RecordSize = 1024;
constexpr size_t SectorSize = 512;

class TRecordWriter {
public:
  // Starts a record in `record` (RecordSize bytes, cleared here).
  void Begin(uint8_t* record, uint64_t number, uint16_t sequence, uint16_t flags, uint64_t baseRef, uint64_t lsn);
  // A resident attribute; returns its value (valueLength bytes, zeroed) for the caller to fill.
  uint8_t* Resident(uint32_t type, uint32_t valueLength, const char16_t* name = nullptr, uint8_t nameLength = 0,
                    bool indexed = false);
  struct TNonResident {
    uint32_t Type = 0;
    const char16_t* Name = nullptr;
    uint8_t NameLength = 0;
    uint16_t Flags = 0;  // 0x0001 compressed, 0x8000 sparse
    uint64_t Vcns = 0;   // clusters the runs span
    uint64_t Allocated = 0, DataSize = 0, ValidSize = 0;
    uint64_t CompressedSize = 0;  // stored clusters in bytes, for compressed and sparse data
    uint16_t CompressionUnit = 0;
    const uint8_t* Runs = nullptr;
    size_t RunsLength = 0;  // with the terminating zero
  };
  void NonResident(const TNonResident& a);
  // Bytes an attribute of this size may still take (the end marker kept free).
  size_t Room() const { return RecordSize - 8 - Pos; }
  static size_t ResidentSize(uint32_t valueLength, uint8_t nameLength) {
    return Align8(Align8(24 + 2 * nameLength) + valueLength);
  }
  static size_t NonResidentSize(bool compressedHeader, uint8_t nameLength, size_t runsLength) {
    return Align8(Align8((compressedHeader ? 72 : 64) + 2 * nameLength) + runsLength);
  }
  uint16_t NextAttributeId() const { return AttributeId; }
  void SetLinks(uint16_t links);
  // The end marker, the bytes in use and the update sequence.
  void Finish(uint16_t updateSequence);

  static size_t Align8(size_t n) { return (n + 7) & ~size_t(7); }

private:
  uint8_t* Record = nullptr;
  size_t Pos = 0;
  uint16_t AttributeId = 0;
};

// The record buffer is full: the plan let a record grow past its size.
void RecordOverflow(uint64_t number);

}  // namespace tarvelo::synthetic
