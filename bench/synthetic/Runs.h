#pragma once
// Mapping pairs: the run lists of non-resident attributes, and where a file's data lies.
#include <cstddef>
#include <cstdint>

#include "FileChoice.h"

namespace tarvelo::synthetic {

class TRunList {
public:
  static constexpr size_t Capacity = 1024;

  void Clear() { Length = 0, Previous = 0, Vcns = 0, Overflow = false; }
  // A run of clusters at lcn; its offset is stored relative to the previous run's start.
  void Data(uint64_t lcn, uint64_t clusters);
  // A run without clusters (a hole of a sparse or compressed attribute).
  void Hole(uint64_t clusters);
  // The length of the list with its terminating zero.
  size_t Size() const { return Length + 1; }
  const uint8_t* Bytes() const { return Buffer; }
  uint64_t VcnCount() const { return Vcns; }
  // Some run did not fit in the buffer (and is missing).
  bool Overflowed() const { return Overflow; }

private:
  uint8_t Buffer[Capacity + 32] = {};
  size_t Length = 0;
  int64_t Previous = 0;
  uint64_t Vcns = 0;
  bool Overflow = false;
};

// The runs of a file's unnamed data whose clusters start at firstLcn: `choice.Clusters`
// clusters from there on, in `choice.Fragments` pieces laid out of order, with holes where the
// file is sparse or compressed.
void FileRuns(uint64_t seed, uint32_t folder, uint32_t ordinal, const TFileChoice& choice, uint64_t firstLcn,
              TRunList& runs);

// Splits `total` into `count` positive parts at random; count <= 128, count <= total.
void SplitClusters(uint64_t hash, uint64_t total, unsigned count, uint64_t* parts);

}  // namespace tarvelo::synthetic
