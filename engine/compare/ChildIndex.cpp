/*
 * Builds a sorted array of a table's entries, keyed by parent address and then by sibling order,
 * so that a folder's children form one run that Children finds by binary search. The constructor
 * also picks the root from the entries without a parent, which stand at the front.
 */
#include "ChildIndex.h"

#include <algorithm>
#include <functional>

namespace tarvelo {

namespace {

// Code units compare as the integer does: a shorter name is padded with 0, which no name holds.
uint64_t NameStart(TNameView name) {
  // Four 16-bit units fill the key, the first one highest: "ab" gives 0x0061006200000000.
  uint64_t key = 0;
  for (size_t i = 0; i < 4; ++i) key = key << 16 | (i < name.size() ? name[i] : 0);
  return key;
}

}  // namespace

bool TChildIndex::Before(const TFileEntry* a, const TFileEntry* b) {
  if (const int c = a->NameView().compare(b->NameView()); c != 0) return c < 0;
  if (a->IsFolder() != b->IsFolder()) return b->IsFolder();
  if (a->RecordNumber() != b->RecordNumber()) return a->RecordNumber() < b->RecordNumber();
  // The address decides last, so that distinct entries never compare as equal.
  return std::less<const TFileEntry*>()(a, b);
}

TChildIndex::TChildIndex(const TFileTable& table) {
  Sorted.reserve(table.Entries.size());
  for (const TFileEntry* e : table.Entries)
    if (!e->Deleted) Sorted.push_back({e->Parent, NameStart(e->NameView()), e});
  const std::less<const TFileEntry*> less;
  std::sort(Sorted.begin(), Sorted.end(), [&](const TChild& a, const TChild& b) {
    if (a.Parent != b.Parent) return less(a.Parent, b.Parent);
    // Must agree with the name order in Before, which decides when the first four units are equal.
    if (a.NameStart != b.NameStart) return a.NameStart < b.NameStart;
    return Before(a.Entry, b.Entry);
  });
  // Entries without a parent sort first (a null pointer is the least).
  for (size_t i = 0; i < Sorted.size() && !Sorted[i].Parent; ++i) {
    const TFileEntry* e = Sorted[i].Entry;
    // Strictly more is needed to replace the choice, so the first of equals stays.
    if (!TableRoot || e->TotalFiles() + e->TotalFolders() > TableRoot->TotalFiles() + TableRoot->TotalFolders())
      TableRoot = e;
  }
}

TChildIndex::TChildren TChildIndex::Children(const TFileEntry* folder) const {
  // Null has to be turned away here, as the search would match it with the entries that have no
  // parent.
  if (!folder || !HoldsEntries(folder)) return {};
  const std::less<const TFileEntry*> less;
  const auto first = std::lower_bound(Sorted.begin(), Sorted.end(), folder,
                                      [&](const TChild& c, const TFileEntry* p) { return less(c.Parent, p); });
  auto last = first;
  while (last != Sorted.end() && last->Parent == folder) ++last;
  return TChildren(std::span<const TChild>(first, last));
}

}  // namespace tarvelo
