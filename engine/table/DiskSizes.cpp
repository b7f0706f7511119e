// The two measures of a file's size: its length (apparent) and the space it takes on disk.
#include "FileTable.h"
#include "SizeSum.h"

namespace tarvelo {

uint64_t TFileTable::OtherOf(const TFileEntry* e) const {
  if (!DiskSizesKnown) return e->TotalSize();
  return e->HasTotals() ? e->Totals().OtherTotalSize : Arena.SideValue(e);
}

uint64_t TFileTable::ApparentSize(const TFileEntry* e) const { return OnDisk ? OtherOf(e) : e->TotalSize(); }

uint64_t TFileTable::DiskSize(const TFileEntry* e) const { return OnDisk ? e->TotalSize() : OtherOf(e); }

bool TFileTable::MeasureSizes(bool onDisk) {
  if (onDisk == OnDisk) return true;
  if (onDisk && !DiskSizesKnown) return false;
  for (TFileEntry* e : Entries) {
    if (e->IsFolder()) continue;
    const uint64_t other = Arena.SideValue(e);
    if (other == 0 && e->Size() == 0) continue;
    Arena.SideRef(e) = e->Size();
    e->SetSize(other);
  }
  OnDisk = onDisk;
  ComputeTotals(true);
  return true;
}

// The other measure's totals: walks up from each file, as the sums of a table in any order.
void TFileTable::SumOtherTotals(bool& saturated) {
  for (TFileEntry* e : Entries)
    if (e->HasTotals()) e->Totals().OtherTotalSize = e->IsFolder() ? 0 : Arena.SideValue(e);
  const size_t longest = Entries.size();
  for (TFileEntry* e : Entries) {
    if (e->IsFolder() || e->Deleted || e->OtherLinkName) continue;
    const uint64_t size = Arena.SideValue(e);
    if (size == 0) continue;
    TFileEntry* a = e->Parent;
    for (size_t step = 0; a && step < longest; a = a->Parent, ++step)
      a->Totals().OtherTotalSize = AddSizes(a->Totals().OtherTotalSize, size, saturated);
  }
}

}  // namespace tarvelo
