#pragma once
// Comparisons of table entries shared by the engine and the views (TreeCompare.cpp).
#include "FileEntry.h"

namespace tarvelo {

// How far up IsAncestor looks, and how deep below the root an MFT scan keeps entries.
constexpr int AncestorLimit = 256;

// True if a is among the first 256 ancestors of b; with a null, true if b's chain of parents
// ends within 256 steps.
bool IsAncestor(const TFileEntry* a, const TFileEntry* b);
// a2 (a or one of its ancestors) and b2 (b or one of its ancestors) with the same Parent; false
// when the two chains share no level.
bool FindSiblingAncestors(const TFileEntry* a, const TFileEntry* b, const TFileEntry*& a2, const TFileEntry*& b2);

// Orders of whole lists: each folder directly before its contents; siblings folders first, then
// larger first (tree order), by name (tree names). Raise "no common ancestors found!" for two
// entries that share no level.
int CompareTreeOrder(const TFileEntry* a, const TFileEntry* b);
int CompareTreeNames(const TFileEntry* a, const TFileEntry* b);
// The larger own size first, then tree names.
int CompareBySize(const TFileEntry* a, const TFileEntry* b);

// What decides between equal keys in every order: the name through the case table, then the
// exact name, the record number and the entry's address, so that each order is total.
int CompareTieBreak(const TFileEntry* a, const TFileEntry* b);

// The sibling steps of the orders above, for entries of one folder.
int CompareSiblingsBySize(const TFileEntry* a, const TFileEntry* b);
int CompareSiblingsByName(const TFileEntry* a, const TFileEntry* b);

}  // namespace tarvelo
