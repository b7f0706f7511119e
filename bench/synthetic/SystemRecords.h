#pragma once
// The records NTFS reserves for itself (0 to 23) and the $Extend folders and files after them,
// laid out as a Windows volume has them.
#include <cstdint>
#include <vector>

#include "Plan.h"

namespace tarvelo::synthetic {

// A system file or folder as a scan lists it.
struct TSystemEntry {
  uint64_t Record = 0;
  uint64_t Parent = 0;  // record number
  const char* Name = "";
  bool Folder = false;
  uint64_t Size = 0;  // of the unnamed data
  uint32_t Attributes = 0;
};

// The named system entries (the root excluded), with the sizes the plan gives them.
std::vector<TSystemEntry> SystemEntries(const TPlan& plan);

}  // namespace tarvelo::synthetic
