#pragma once
// Files and size by extension: one tally per distinct extension, however many files there are.
#include <cstdint>
#include <string>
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
  // Takes in another tally's files (of another part of the same table).
  void Merge(const TTypeTally& other);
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
  struct TTally {
    TKey Key;
    uint64_t Files = 0;
    uint64_t Size = 0;
    const TFileEntry* Largest = nullptr;
    std::u16string Shown;
  };
  TTally& Find(const TKey& key, uint64_t hash);

  // Open addressing over the tallies: slot = index + 1, 0 empty; at most half of them used.
  std::vector<TTally> Tallies;
  std::vector<uint32_t> Slots = std::vector<uint32_t>(64);
  std::vector<uint64_t> Hashes;  // of each tally's key, for growing
};

}  // namespace tarvelo
