/*
 * Encodes run lists as mapping pairs and lays out a file's clusters. FileRuns clears the list it
 * is given and then appends runs in file order through TRunList::Data and Hole, which keep the
 * list ended by a zero after each run. Its random choices come from hashes of the seed, folder and
 * ordinal, so the same arguments give the same layout again.
 */
#include "Runs.h"

#include <algorithm>
#include <cstring>

#include "Random.h"

namespace tarvelo::synthetic {

namespace {

// Bytes that hold v as a signed little-endian number.
unsigned SignedBytes(int64_t v) {
  // The top bit is the sign, so 127 fits in one byte but 128 needs two, while -128 still fits in
  // one.
  unsigned n = 1;
  while (n < 8 && (v < -(int64_t(1) << (8 * n - 1)) || v >= (int64_t(1) << (8 * n - 1)))) ++n;
  return n;
}

}  // namespace

void TRunList::Data(uint64_t lcn, uint64_t clusters) {
  const int64_t offset = int64_t(lcn) - Previous;
  const unsigned lengthBytes = SignedBytes(int64_t(clusters)), offsetBytes = SignedBytes(offset);
  // Checked before anything is written, so a run that does not fit leaves the list as it was. The
  // terminating zero may lie at Capacity itself, which the spare bytes of Buffer allow for.
  if (Length + 1 + lengthBytes + offsetBytes > Capacity) {
    Overflow = true;
    return;
  }
  // The low half holds the size of the length, the high half that of the offset. A first run of
  // 200 clusters at 1000 gives 22 C8 00 E8 03 in hex.
  Buffer[Length++] = uint8_t(offsetBytes << 4 | lengthBytes);
  std::memcpy(Buffer + Length, &clusters, lengthBytes);
  std::memcpy(Buffer + Length + lengthBytes, &offset, offsetBytes);
  Length += lengthBytes + offsetBytes;
  Previous = int64_t(lcn);
  Vcns += clusters;
  Buffer[Length] = 0;
}

void TRunList::Hole(uint64_t clusters) {
  const unsigned lengthBytes = SignedBytes(int64_t(clusters));
  if (Length + 1 + lengthBytes > Capacity) {
    Overflow = true;
    return;
  }
  // A zero high half means no offset follows. Previous stays as it is, so the next Data run counts
  // from the last run that has clusters.
  Buffer[Length++] = uint8_t(lengthBytes);
  std::memcpy(Buffer + Length, &clusters, lengthBytes);
  Length += lengthBytes;
  Vcns += clusters;
  Buffer[Length] = 0;
}

void SplitClusters(uint64_t hash, uint64_t total, unsigned count, uint64_t* parts) {
  TRng rng(hash);
  double weights[128], sum = 0;
  for (unsigned i = 0; i < count; ++i) sum += weights[i] = 0.2 + rng.Uniform();
  // Each part gets one cluster first and the rest by weight; the last takes what rounding down
  // left. With 10 clusters and three equal weights, 7 are shared as 2 each, giving 3, 3 and 4. A
  // count above total would wrap around here.
  uint64_t left = total - count, given = 0;
  for (unsigned i = 0; i < count; ++i) {
    parts[i] = 1 + uint64_t(double(left) * weights[i] / sum);
    given += parts[i];
  }
  parts[count - 1] += total - given;
}

void FileRuns(uint64_t seed, uint32_t folder, uint32_t ordinal, const TFileChoice& c, uint64_t firstLcn,
              TRunList& runs) {
  runs.Clear();
  const uint64_t hash = Hash(seed, uint64_t(TTopic::Clusters), (uint64_t(folder) << 32) | ordinal);
  const uint64_t vcns = (c.Size + ClusterSize - 1) / ClusterSize;
  if (c.Compressed) {
    uint64_t lcn = firstLcn;
    for (uint32_t u = 0; u * CompressionUnitClusters < vcns; ++u) {
      const uint32_t unit = uint32_t(std::min<uint64_t>(CompressionUnitClusters, vcns - u * CompressionUnitClusters));
      const uint32_t stored = CompressedClusters(seed, folder, ordinal, u, unit);
      runs.Data(lcn, stored);
      lcn += stored;
      // The hole fills up the whole unit even when the file ends inside it, so the list covers
      // whole units.
      if (stored < CompressionUnitClusters) runs.Hole(CompressionUnitClusters - stored);
    }
    return;
  }
  const unsigned pieces = std::max<unsigned>(1, c.Fragments);
  uint64_t sizes[128];
  SplitClusters(hash, c.Clusters, pieces, sizes);
  if (c.Sparse) {
    uint64_t holes[128];
    const uint64_t holeClusters = vcns > c.Clusters ? vcns - c.Clusters : 0;
    // SplitClusters needs at least one cluster per part; with fewer hole clusters than pieces, a
    // single hole follows the last piece instead.
    if (holeClusters >= pieces) SplitClusters(Mix(hash), holeClusters, pieces, holes);
    uint64_t lcn = firstLcn;
    for (unsigned i = 0; i < pieces; ++i) {
      runs.Data(lcn, sizes[i]);
      lcn += sizes[i];
      if (holeClusters >= pieces) runs.Hole(holes[i]);
      else if (i == pieces - 1 && holeClusters) runs.Hole(holeClusters);
    }
    return;
  }
  // Pieces in the order of the file, placed on the volume in another order: offsets go back
  // and forth as on a fragmented disk.
  unsigned order[128];
  for (unsigned i = 0; i < pieces; ++i) order[i] = i;
  TRng rng(Mix(hash + 1));
  for (unsigned i = pieces; i > 1; --i) std::swap(order[i - 1], order[rng.Below(i)]);
  uint64_t start[128], lcn = firstLcn;
  // With sizes 5, 3, 4, order 2, 0, 1 and firstLcn 100, the pieces start at 104, 109 and 100, so
  // the stored offsets are 104, 5 and -9.
  for (unsigned i = 0; i < pieces; ++i) start[order[i]] = lcn, lcn += sizes[order[i]];
  for (unsigned i = 0; i < pieces; ++i) runs.Data(start[i], sizes[i]);
}

}  // namespace tarvelo::synthetic
