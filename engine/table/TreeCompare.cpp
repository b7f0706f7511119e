// Orders of the file table: tree order (folders first, larger first, then by name) and tree names
// (folders first, then by name). Each is a total order, so every sort gives the same result:
// equal keys fall back to the exact name, the record number and the entry's address.
#include <functional>

#include "TreeCompare.h"

#include "EngineError.h"
#include "Upcase.h"

namespace tarvelo {

namespace {

// By code units, a name ending at its first zero unit.
int CompareExact(TNameView a, TNameView b) {
  for (size_t i = 0;; ++i) {
    const char16_t ca = i < a.size() ? a[i] : 0, cb = i < b.size() ? b[i] : 0;
    if (ca == 0 || ca != cb) return int(ca) - int(cb);
  }
}

}  // namespace

int CompareInTree(const TFileEntry* a, const TFileEntry* b, TSiblingCompare siblings) {
  const TFileEntry* a2 = a;
  const TFileEntry* b2 = b;
  if (a->Parent != b->Parent) {
    if (IsAncestor(a, b)) return -1;
    if (IsAncestor(b, a)) return 1;
    if (!FindSiblingAncestors(a, b, a2, b2)) throw TEngineError("no common ancestors found!");
    // Beyond the ancestor limit one entry can still lie below the other: the ancestor first.
    if (a2 == b2) return a2 == a ? -1 : 1;
  }
  return siblings(a2, b2);
}

int CompareTieBreak(const TFileEntry* a, const TFileEntry* b) {
  if (int c = CompareNames(a->NameView(), b->NameView())) return c;
  if (int c = CompareExact(a->NameView(), b->NameView())) return c;
  if (a->RecordNumber() != b->RecordNumber()) return a->RecordNumber() < b->RecordNumber() ? -1 : 1;
  if (a == b) return 0;
  return std::less<const TFileEntry*>()(a, b) ? -1 : 1;
}

int CompareSiblingsBySize(const TFileEntry* a, const TFileEntry* b) {
  if (a->IsFolder() != b->IsFolder()) return a->IsFolder() ? -1 : 1;
  if (a->TotalSize() != b->TotalSize()) return a->TotalSize() > b->TotalSize() ? -1 : 1;
  return CompareTieBreak(a, b);
}

int CompareSiblingsByName(const TFileEntry* a, const TFileEntry* b) {
  if (a->IsFolder() != b->IsFolder()) return a->IsFolder() ? -1 : 1;
  return CompareTieBreak(a, b);
}

bool IsAncestor(const TFileEntry* a, const TFileEntry* b) {
  const TFileEntry* p = b->Parent;
  for (int i = 0; i < AncestorLimit; ++i) {
    if (!p) return a == nullptr;
    if (p == a) return true;
    p = p->Parent;
  }
  return a == nullptr && p == nullptr;
}

bool FindSiblingAncestors(const TFileEntry* a, const TFileEntry* b, const TFileEntry*& a2, const TFileEntry*& b2) {
  // Bring both to the same depth, then climb together until the parents meet: the pair that a
  // search of b's chain against a's chain finds first, in time linear in the depth. A chain
  // that never ends (a cycle) shares no level with anything.
  constexpr size_t DepthLimit = size_t(1) << 20;
  auto depth = [](const TFileEntry* e) {
    size_t d = 0;
    for (; e->Parent && d <= DepthLimit; e = e->Parent) ++d;
    return d;
  };
  size_t da = depth(a), db = depth(b);
  if (da > DepthLimit || db > DepthLimit) return false;
  for (; da > db; --da) a = a->Parent;
  for (; db > da; --db) b = b->Parent;
  while (a->Parent != b->Parent) {
    a = a->Parent;
    b = b->Parent;
  }
  a2 = a;
  b2 = b;
  return true;
}

int CompareTreeNames(const TFileEntry* a, const TFileEntry* b) { return CompareInTree(a, b, CompareSiblingsByName); }

}  // namespace tarvelo
