#pragma once
// What a synthetic file is, decided from the seed, its folder and its number there alone:
// kind of content, size, attributes, hard links, attribute list, fragments and the clusters it
// takes. The plan (counting records and clusters) and the record maker (writing them) ask the
// same questions and get the same answers.
#include <cstdint>

#include "Shape.h"

namespace tarvelo::synthetic {

enum class TAttrList : uint8_t {
  None,
  DataAfter,   // the data lies in an extension record right after the base record
  DataBefore,  // ... right before it
  NamesAfter   // further hard-link names lie in an extension record after the base record
};

struct TFileChoice {
  TGroup Group = Misc;
  uint64_t Size = 0;
  uint64_t ValidSize = 0;  // initialised length
  uint32_t Attributes = 0;
  uint8_t ExtraNames = 0;  // names in other folders (hard links), 0 to 3
  uint32_t Targets[3] = {};
  TAttrList AttrList = TAttrList::None;
  bool DeletedAfter = false;  // a deleted file's record follows
  bool Symlink = false;
  bool Compressed = false;
  bool Sparse = false;
  uint16_t Fragments = 1;  // pieces of data on the volume
  uint64_t Clusters = 0;   // clusters its data takes
  unsigned MaxNameLength = 255;

  uint32_t Records() const { return 1 + (AttrList != TAttrList::None) + DeletedAfter; }
  bool HasData() const { return !Symlink; }
};

constexpr uint64_t ClusterSize = 4096;
constexpr uint32_t CompressionUnitClusters = 16;

TFileChoice ChooseFile(uint64_t seed, const TShape& shape, uint32_t folder, uint32_t ordinal);

// Clusters of compression unit `unit` (of `unitClusters` clusters before compression).
uint32_t CompressedClusters(uint64_t seed, uint32_t folder, uint32_t ordinal, uint32_t unit, uint32_t unitClusters);

}  // namespace tarvelo::synthetic
