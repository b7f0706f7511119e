#pragma once
// What the Size and Size on Disk columns show of an entry: its total in the measure the table
// sorts and sums by, or in the other one where the table has both.
#include <cstdint>
#include <optional>

#include "FileTable.h"

namespace tarvelo {

// Nothing when the table lacks that measure. The tree's file group records are copies outside
// the table that carry the other measure's sum of their files as any folder does.
inline std::optional<uint64_t> SizeInMeasure(const TFileTable* table, const TFileEntry& e, bool onDisk) {
  const bool both = table && table->DiskSizesKnown;
  if (!both) return onDisk ? std::nullopt : std::optional<uint64_t>(e.TotalSize());
  if (onDisk == table->SizesOnDisk()) return e.TotalSize();
  return onDisk ? table->DiskSize(&e) : table->ApparentSize(&e);
}

// A file's own size (a folder's total) in the measure the entries' sizes are not in; its size
// where the table has one measure only.
inline uint64_t OtherMeasureSize(const TFileTable& table, const TFileEntry& e) {
  return table.SizesOnDisk() ? table.ApparentSize(&e) : table.DiskSize(&e);
}

}  // namespace tarvelo
