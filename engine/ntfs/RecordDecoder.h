#pragma once
// Turns one raw NTFS "FILE" record into a TMFT_RECORD. The bytes are untrusted: every read is
// checked against the record's bounds, and a field that points outside makes the call fail.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FileEntry.h"

namespace tarvelo {

struct TDecodeContext {
  uint32_t RecordSize = 1024;     // bytes per file record segment
  uint32_t SectorSize = 512;      // update sequence stride
  bool SingleRecordMode = false;  // records from the file system are already corrected
};

// Further hard-link names of the record that lie in other folders: one copy of the entry per
// folder, each with that folder's first name. Owned by the caller and reused between records.
class TExtraNames {
public:
  void Clear() { Count = 0; }
  size_t Size() const { return Count; }
  TMFT_RECORD& operator[](size_t i) { return Items[i]; }
  const TMFT_RECORD& operator[](size_t i) const { return Items[i]; }
  bool HasParent(uint64_t parent) const;
  void Add(const TMFT_RECORD& copy);

private:
  std::vector<TMFT_RECORD> Items;
  size_t Count = 0;
};

// Returns true when `entry` was filled from a valid record that is in use. The fixups are
// applied to `raw` in place. Only the first context.RecordSize bytes (at most `size`) are read.
bool DecodeRecord(const TDecodeContext& context, uint8_t* raw, size_t size, uint64_t recordNumber, TMFT_RECORD& entry,
                  bool decodeRuns, bool decodeAttrList, TExtraNames& extraNames);

// Pieces of the decoder for reading $MFT's own structures when a volume is opened.

// Applies the update sequence fixups in place; false when the array lies outside the record.
bool ApplyUpdateSequence(uint8_t* raw, size_t size, uint32_t sectorSize);
// Offset of the first unnamed attribute of `type` in a corrected record, or 0.
uint64_t FindAttribute(const uint8_t* raw, size_t size, uint32_t type);
// The mapping pairs of the non-resident attribute at `attribute`.
bool DecodeAttributeRuns(const uint8_t* raw, size_t size, uint64_t attribute, std::vector<TDataRun>& runs);
// The entries of an attribute list held in `data`.
bool DecodeAttributeListValue(const uint8_t* data, size_t size, std::vector<TAttrListEntry>& list);

}  // namespace tarvelo
