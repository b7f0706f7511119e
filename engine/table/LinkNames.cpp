// Hard links counted once: of a file's names, the first in tree order holds its size in the
// totals, as du counts it; the others are marked.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "FileTable.h"
#include "TreeOrder.h"

namespace tarvelo {

namespace {
struct THashLink {
  size_t operator()(const TLinkIdentity& l) const {
    return std::hash<uint64_t>()(l.Inode * 0x9E3779B97F4A7C15ull ^ l.Device);
  }
};

// Marks every file name after the first of its record. An MFT's record numbers are dense,
// below a few times the entries: one bit each instead of a hash set's tens of bytes.
void MarkOtherNamesByRecord(const TEntryList& order) {
  uint64_t top = 0;
  for (const TFileEntry* e : order)
    if (!e->IsFolder()) top = std::max(top, e->RecordNumber());
  if (top < 16 * uint64_t(order.size()) + (uint64_t(1) << 20)) {
    std::vector<bool> seen(top + 1);
    for (TFileEntry* e : order) {
      if (e->IsFolder()) continue;
      const uint64_t record = e->RecordNumber();
      e->OtherLinkName = seen[record];
      seen[record] = true;
    }
    return;
  }
  std::unordered_set<uint64_t> seen;
  for (TFileEntry* e : order)
    if (!e->IsFolder()) e->OtherLinkName = !seen.insert(e->RecordNumber()).second;
}
}  // namespace

bool TFileTable::CountLinksOnce() {
  if (!NumberedByRecord && !LinksKnown) return false;
  // By name, not by size: the order does not depend on the totals that the marks change.
  TEntryList order = Entries;
  SortTreeNames(order);
  if (NumberedByRecord) {
    MarkOtherNamesByRecord(order);
  } else {
    std::unordered_set<TLinkIdentity, THashLink> seen;
    for (TFileEntry* e : order) {
      auto link = LinkIdentities.find(e);
      e->OtherLinkName = link != LinkIdentities.end() && !seen.insert(link->second).second;
    }
  }
  ComputeTotals(true);
  return true;
}

void TFileTable::CountLinksEach() {
  bool marked = false;
  for (TFileEntry* e : Entries) {
    marked = marked || e->OtherLinkName;
    e->OtherLinkName = 0;
  }
  if (marked) ComputeTotals(true);
}

}  // namespace tarvelo
