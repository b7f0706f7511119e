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

// What decides between equal keys in every order: the name through the case table, then the
// exact name, the record number and the entry's address, so that each order is total.
int CompareTieBreak(const TFileEntry* a, const TFileEntry* b);

// Orders of the entries of one folder: folders first, then larger first (tree order) or by name
// (tree names).
int CompareSiblingsBySize(const TFileEntry* a, const TFileEntry* b);
int CompareSiblingsByName(const TFileEntry* a, const TFileEntry* b);
using TSiblingCompare = int (*)(const TFileEntry*, const TFileEntry*);

// An order of whole lists from a sibling order: each folder directly before its contents, and
// entries of different folders as their ancestors that are siblings. Raises "no common
// ancestors found!" for two entries that share no level.
int CompareInTree(const TFileEntry* a, const TFileEntry* b, TSiblingCompare siblings);
// Tree names: CompareInTree by CompareSiblingsByName.
int CompareTreeNames(const TFileEntry* a, const TFileEntry* b);

}  // namespace tarvelo
