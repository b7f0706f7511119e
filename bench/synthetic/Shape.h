#pragma once
// The folder tree of a synthetic volume: a few hundred files per folder on average, folders
// mostly 3 to 10 levels deep with a few package chains near 30, a skewed fan-out (one
// component store with thousands of subfolders, most folders with none) and heavy-tailed folder
// sizes (a few folders of tens of thousands of files per million). Only folders are held: a
// folder's files are numbered 0..Files-1 and made from that number when they are needed.
#include <cstdint>
#include <string>
#include <vector>

#include "Groups.h"
#include "Name.h"

namespace tarvelo::synthetic {

enum TFolderTrait : uint8_t {
  ShortNames = 1,      // its names get 8.3 forms, as on a system volume
  HiddenFolder = 2,    // hidden and system, as $Recycle.Bin
  ComponentStore = 4,  // WinSxS
  LateRecord = 8,      // its record comes after some of its contents' records
  FolderAttrList = 16  // its index runs lie in an extension record
};

struct TFolder {
  uint32_t Parent = 0;
  uint32_t Files = 0;       // its own files
  uint32_t Subfolders = 0;  // Children[FirstChild .. FirstChild + Subfolders)
  uint32_t FirstChild = 0;
  uint32_t LinkSlots = 0;   // further names of files of other folders (hard links)
  uint32_t FirstLink = 0;   // their place in the link table (see TPlan)
  uint32_t NameIndex = 0;   // its number among its parent's names
  uint32_t NameOffset = 0;  // in TShape::NamePool
  uint16_t NameLength = 0;
  uint16_t Depth = 0;
  TGroup Group = Misc;
  uint8_t Traits = 0;
  uint64_t Record = 0;   // set by the layout
  uint32_t Segment = 0;  // its record's segment, set by the layout
};

struct TShape {
  std::vector<TFolder> Folders;  // [0] is the root
  std::vector<uint32_t> Children;
  std::vector<char16_t> NamePool;

  void NameOf(uint32_t folder, TName& out) const;
  // Names of the folders from the root down, joined by '/' (UTF-8); empty for the root.
  std::string PathOf(uint32_t folder) const;
  uint64_t FileCount() const;
};

// Plans about `files` files (the root's three system-like files included).
TShape PlanShape(uint64_t seed, uint64_t files);

}  // namespace tarvelo::synthetic
