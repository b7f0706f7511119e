// Hard links counted once: of a file's names, the first in tree order holds its size in the
// totals, as du counts it; the others are marked.
#include <unordered_set>

#include "FileTable.h"
#include "TreeOrder.h"

namespace tarvelo {

namespace {
struct THashLink {
  size_t operator()(const TLinkIdentity& l) const {
    return std::hash<uint64_t>()(l.Inode * 0x9E3779B97F4A7C15ull ^ l.Device);
  }
};
}  // namespace

bool TFileTable::CountLinksOnce() {
  if (!NumberedByRecord && !LinksKnown) return false;
  // By name, not by size: the order does not depend on the totals that the marks change.
  TEntryList order = Entries;
  SortTreeNames(order);
  if (NumberedByRecord) {
    std::unordered_set<uint64_t> seen;
    for (TFileEntry* e : order)
      if (!e->IsFolder()) e->OtherLinkName = !seen.insert(e->RecordNumber()).second;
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
