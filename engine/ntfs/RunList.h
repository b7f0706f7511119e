#pragma once
// Where the data that a run list describes lies on the volume. All arithmetic is unsigned 64-bit.
#include <cstdint>
#include <vector>

#include "FileEntry.h"

namespace tarvelo {

struct TRunPosition {
  bool Covered = false;
  uint64_t Offset = 0;  // byte offset on the volume
  uint64_t Left = 0;    // whole units (records or clusters) of the same run from there on
};

// Unit n of the data, a unit being recordSize bytes: where it begins and how many whole units
// follow in the same run. A unit that does not lie whole in one run has Left 0.
TRunPosition RecordOffset(const std::vector<TDataRun>& runs, uint64_t n, uint64_t clusterSize, uint64_t recordSize);
// Virtual cluster c of the data and the clusters of the same run from c on.
TRunPosition ClusterOffset(const std::vector<TDataRun>& runs, uint64_t c, uint64_t clusterSize);

}  // namespace tarvelo
