#pragma once
// The tree of changes of a comparison as a listing shows it: the items that changed (new, gone,
// moved, or of another size) by at least a given amount, with the folders that lead to them,
// the largest absolute change first among the items of one folder.
#include <cstdint>
#include <vector>

#include "TableCompare.h"

namespace tarvelo {

struct TChangeTreeOptions {
  uint64_t MinChange = 0;  // bytes of absolute change an item needs to be listed for itself
  int Depth = 1;           // levels below the root; -1: all
  uint64_t Top = 0;        // items per folder; 0: all
};

struct TChangeLine {
  uint32_t Item;
  int Depth;
};

// The root first, then depth first. A folder that changed by less than MinChange (or not at
// all: changes below it that cancel out) is listed for the changes below it that are listed.
std::vector<TChangeLine> ListChanges(const TTableComparison& comparison, const TChangeTreeOptions& options);

}  // namespace tarvelo
