/*
 * Keeps the slots and the bitmap in step for Find. Insert leaves at least half the slots empty, so
 * each probe loop ends at a free one. Erase closes the hole it makes, because a lookup stops at
 * the first free slot.
 */
#include "RecordIndex.h"

#include <algorithm>

namespace tarvelo {

// entry must not be null, as a null Entry marks a free slot.
void TRecordIndex::Insert(uint64_t key, TFileEntry* entry) {
  if ((Count + 1) * 2 > Slots.size()) Grow();
  if (key < BitmapLimit) {
    if (key / 64 >= Present.size()) Present.resize(std::max<size_t>(key / 64 + 1, Present.size() * 2));
    Present[key / 64] |= uint64_t(1) << (key % 64);
  }
  for (size_t i = Slot(key);; i = (i + 1) & Mask) {
    TSlot& s = Slots[i];
    if (!s.Entry) {
      s = {key, entry};
      ++Count;
      return;
    }
    if (s.Key == key) {
      s.Entry = entry;
      return;
    }
  }
}

void TRecordIndex::Erase(uint64_t key) {
  if (Count == 0) return;
  size_t i = Slot(key);
  for (;; i = (i + 1) & Mask) {
    if (!Slots[i].Entry) return;
    if (Slots[i].Key == key) break;
  }
  // Backward-shift deletion: move later members of the probe run into the hole.
  for (size_t j = (i + 1) & Mask; Slots[j].Entry; j = (j + 1) & Mask) {
    const size_t home = Slot(Slots[j].Key);
    // Stays if its home lies cyclically after the hole: with i = 62 and j = 1, home 63 stays, home
    // 62 moves.
    const bool stays = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
    if (!stays) {
      Slots[i] = Slots[j];
      i = j;
    }
  }
  Slots[i] = {0, nullptr};
  --Count;
  if (key < BitmapLimit) Present[key / 64] &= ~(uint64_t(1) << (key % 64));
}

void TRecordIndex::Clear() {
  Present.clear();
  Slots.clear();
  Mask = 0;
  Shift = 64;
  Count = 0;
}

void TRecordIndex::Grow() {
  std::vector<TSlot> old;
  old.swap(Slots);
  const size_t size = old.empty() ? 64 : old.size() * 2;
  Slots.assign(size, TSlot{0, nullptr});
  Mask = size - 1;
  Shift = 64 - __builtin_ctzll(size);
  // Insert counts the entries again, and the doubled size keeps it from calling Grow here.
  Count = 0;
  for (const TSlot& s : old)
    if (s.Entry) Insert(s.Key, s.Entry);
}

}  // namespace tarvelo
