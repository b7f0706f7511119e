#pragma once
// Makes the records of the plan: each segment's folder or files (with their extension records
// and the deleted records between them), the system records and the free records at the end.
// One maker per thread; it allocates nothing per record.
#include <cstdint>

#include "Attributes.h"
#include "Plan.h"
#include "RecordWriter.h"
#include "Runs.h"

namespace tarvelo::synthetic {

// What the records say of a file's and a folder's times and attributes (for the manifest too).
TTimes FileTimesOf(const TPlan& plan, size_t segment, uint64_t baseRecord);
TTimes FolderTimesOf(const TPlan& plan, uint32_t folder);
uint32_t FolderAttributesOf(const TPlan& plan, uint32_t folder);

class TRecordMaker {
public:
  explicit TRecordMaker(const TPlan& plan) : Plan(plan) {}

  // Segment i's records into out (Segments[i].Records records).
  void Segment(size_t i, uint8_t* out);
  // Records 0 to FirstUserRecord - 1.
  void System(uint8_t* out);
  // Records never used yet: count of them from `first`.
  void Free(uint64_t first, uint64_t count, uint8_t* out);

private:
  void File(size_t segment, uint32_t ordinal, const TFileChoice& c, uint64_t record, uint64_t lcn, uint8_t* out);
  void Folder(size_t segment, uint8_t* out);
  void DeletedFile(size_t segment, uint64_t record, uint32_t folder, uint8_t* out);
  void DeletedFolder(size_t segment, uint64_t record, uint32_t folder, uint8_t* out);
  void FolderIndex(uint32_t folder, uint64_t lcn, uint64_t clusters);
  uint16_t UpdateSequence(uint64_t record) const;
  uint64_t Lsn(size_t segment, uint64_t record) const;

  const TPlan& Plan;
  TRecordWriter W;
  TRunList Runs;
  TName Name, Dos, Links[3];
};

}  // namespace tarvelo::synthetic
