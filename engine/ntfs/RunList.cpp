#include "RunList.h"

namespace tarvelo {

namespace {
// Calls found(s, l, length) for the run covering virtual cluster v, with s its first virtual
// cluster and l its first volume cluster; returns whether there was one.
template <class F>
bool FindRun(const std::vector<TDataRun>& runs, uint64_t v, F&& found) {
  uint64_t s = 0, l = 0;
  for (const TDataRun& run : runs) {
    l = run.Relative ? l + static_cast<uint64_t>(run.Offset) : static_cast<uint64_t>(run.Offset);
    if (s <= v && v - s < run.Length) {
      found(s, l, run.Length);
      return true;
    }
    s += run.Length;
  }
  return false;
}
}  // namespace

TRunPosition RecordOffset(const std::vector<TDataRun>& runs, uint64_t n, uint64_t clusterSize, uint64_t recordSize) {
  TRunPosition at;
  if (clusterSize == 0 || recordSize == 0) return at;
  const uint64_t p = n * recordSize;
  at.Covered = FindRun(runs, p / clusterSize, [&](uint64_t s, uint64_t l, uint64_t length) {
    at.Offset = l * clusterSize + (p - s * clusterSize);
    at.Left = ((s + length) * clusterSize - p) / recordSize;
  });
  return at;
}

TRunPosition ClusterOffset(const std::vector<TDataRun>& runs, uint64_t c, uint64_t clusterSize) {
  TRunPosition at;
  at.Covered = FindRun(runs, c, [&](uint64_t s, uint64_t l, uint64_t length) {
    at.Offset = (l + c - s) * clusterSize;
    at.Left = s + length - c;
  });
  return at;
}

}  // namespace tarvelo
