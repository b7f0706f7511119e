#pragma once
// Files and size by extension: one tally per distinct extension, however many files there are.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileCategory.h"
#include "FileEntry.h"
#include "FileExtension.h"

namespace tarvelo {

struct TTypeRow {
  std::u16string Extension;  // as shown (LowerAscii of its spellings' largest); empty: none
  TFileCategory Category = TFileCategory::Other;
  uint64_t Files = 0;
  uint64_t Size = 0;
  const TFileEntry* Largest = nullptr;  // the largest file; of equal sizes the first by path, name by name
};

class TTypeTally {
public:
  void Add(const TFileEntry* file);
  // The rows, largest size first (then more files, then by extension); each extension's kind
  // looked up once.
  std::vector<TTypeRow> Rows(const TMimeGlobs* globs = nullptr) const;
  size_t Distinct() const { return Tallies.size(); }

private:
  struct TKey {
    char16_t Units[MaxExtensionLength];
    uint8_t Length;
    bool operator==(const TKey& other) const;
  };
  struct TKeyHash {
    size_t operator()(const TKey& key) const;
  };
  struct TTally {
    uint64_t Files = 0;
    uint64_t Size = 0;
    const TFileEntry* Largest = nullptr;
    std::u16string Shown;
  };
  std::unordered_map<TKey, TTally, TKeyHash> Tallies;
};

}  // namespace tarvelo
