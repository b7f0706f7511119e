#pragma once
// What the Size and Size on Disk columns show of an entry: its total in the measure the table
// sorts and sums by, or in the other one where the table has both.
#include <cstdint>
#include <optional>

#include "FileTable.h"

namespace tarvelo {

// Nothing when the table lacks that measure, or when the entry is a copy outside the table
// (the tree's file groups), which only carries the figures of the measure in use.
inline std::optional<uint64_t> SizeInMeasure(const TFileTable* table, const TFileEntry& e, bool onDisk,
                                             bool copy = false) {
  const bool both = table && table->DiskSizesKnown;
  if (!both) return onDisk ? std::nullopt : std::optional<uint64_t>(e.TotalSize());
  if (onDisk == table->SizesOnDisk()) return e.TotalSize();
  if (copy) return std::nullopt;
  return onDisk ? table->DiskSize(&e) : table->ApparentSize(&e);
}

}  // namespace tarvelo
