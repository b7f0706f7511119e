#pragma once
// Whole-list orders that only the tests sort by: the engine puts a table into tree order with
// SortTreeOrder, and these are the plain definitions its result is checked against.
#include "TreeCompare.h"

namespace tarvelo::test {

// Tree order: each folder directly before its contents; siblings folders first, then larger
// first, then by name.
inline int CompareTreeOrder(const TFileEntry* a, const TFileEntry* b) {
  return CompareInTree(a, b, CompareSiblingsBySize);
}

// The larger own size first, then tree names.
inline int CompareBySize(const TFileEntry* a, const TFileEntry* b) {
  if (a->Size() != b->Size()) return a->Size() > b->Size() ? -1 : 1;
  return CompareTreeNames(a, b);
}

}  // namespace tarvelo::test
