#pragma once
// Index from a 48-bit record number to a table entry: open addressing with linear probing,
// so a lookup is one multiply and usually one cache line. A bitmap of the record numbers held
// answers most misses (the common case while merging records) without touching the table.
#include <cstdint>
#include <vector>

#include "FileEntry.h"

namespace tarvelo {

class TRecordIndex {
public:
  TFileEntry* Find(uint64_t key) const {
    if (Count == 0) return nullptr;
    if (key < BitmapLimit && !(key / 64 < Present.size() && (Present[key / 64] >> (key % 64)) & 1)) return nullptr;
    for (size_t i = Slot(key);; i = (i + 1) & Mask) {
      const TSlot& s = Slots[i];
      if (!s.Entry) return nullptr;
      if (s.Key == key) return s.Entry;
    }
  }
  // Adds or replaces the entry under key.
  void Insert(uint64_t key, TFileEntry* entry);
  void Erase(uint64_t key);
  void Clear();
  size_t Size() const { return Count; }

private:
  struct TSlot {
    uint64_t Key;
    TFileEntry* Entry;
  };
  size_t Slot(uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> Shift; }
  void Grow();

  // Record numbers below this limit are marked in Present (at most 16 MiB of bits).
  static constexpr uint64_t BitmapLimit = uint64_t(1) << 27;
  std::vector<uint64_t> Present;
  std::vector<TSlot> Slots;
  size_t Mask = 0;
  unsigned Shift = 64;
  size_t Count = 0;
};

}  // namespace tarvelo
