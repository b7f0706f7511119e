#pragma once
// Turns one raw NTFS "FILE" record into a TMFT_RECORD. The bytes are untrusted: every read is
// checked against the record's bounds, and a field that points outside makes the call fail.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FileEntry.h"

namespace tarvelo {

struct TDecodeContext {
  uint32_t RecordSize = 1024;  // bytes per file record segment
  uint32_t SectorSize = 512;   // update sequence stride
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
bool DecodeRecord(const TDecodeContext& context, uint8_t* raw, size_t size, uint64_t recordNumber,
                  TMFT_RECORD& entry, bool decodeRuns, bool decodeAttrList, TExtraNames& extraNames);

}  // namespace tarvelo
