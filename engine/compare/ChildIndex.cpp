#include "ChildIndex.h"

#include <algorithm>
#include <functional>

namespace tarvelo {

bool TChildIndex::Before(const TFileEntry* a, const TFileEntry* b) {
  if (const int c = a->NameView().compare(b->NameView()); c != 0) return c < 0;
  if (a->IsFolder() != b->IsFolder()) return b->IsFolder();
  if (a->RecordNumber != b->RecordNumber) return a->RecordNumber < b->RecordNumber;
  return std::less<const TFileEntry*>()(a, b);
}

TChildIndex::TChildIndex(const TFileTable& table) {
  Sorted.reserve(table.Entries.size());
  for (const TFileEntry* e : table.Entries)
    if (!e->Deleted) Sorted.push_back(e);
  std::sort(Sorted.begin(), Sorted.end(), [](const TFileEntry* a, const TFileEntry* b) {
    if (a->Parent != b->Parent) return std::less<const TFileEntry*>()(a->Parent, b->Parent);
    return Before(a, b);
  });
  // Entries without a parent sort first (a null pointer is the least).
  for (const TFileEntry* e : Sorted) {
    if (e->Parent) break;
    if (!TableRoot || e->TotalFiles + e->TotalFolders > TableRoot->TotalFiles + TableRoot->TotalFolders) TableRoot = e;
  }
}

std::span<const TFileEntry* const> TChildIndex::Children(const TFileEntry* folder) const {
  if (!folder || !HoldsEntries(folder)) return {};
  const auto byParent = [](const TFileEntry* e, const TFileEntry* parent) {
    return std::less<const TFileEntry*>()(e->Parent, parent);
  };
  const auto first = std::lower_bound(Sorted.begin(), Sorted.end(), folder, byParent);
  auto last = first;
  while (last != Sorted.end() && (*last)->Parent == folder) ++last;
  return {first, last};
}

}  // namespace tarvelo
