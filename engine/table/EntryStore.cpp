#include "EntryStore.h"

#include <cstring>

namespace tarvelo {

const char16_t* TNameArena::Store(const char16_t* name, size_t length) {
  const size_t need = length + 1;
  if (need > Left) {
    if (need > BlockUnits / 4) {
      // A long root path: a block of its own; the current block keeps its free space.
      LongNames.emplace_back(new char16_t[need]);
      char16_t* own = LongNames.back().get();
      std::memcpy(own, name, length * sizeof(char16_t));
      own[length] = 0;
      return own;
    }
    Blocks.emplace_back(AllocateLargeBlock());
    Next = static_cast<char16_t*>(Blocks.back().get());
    Left = BlockUnits;
  }
  char16_t* copy = Next;
  std::memcpy(copy, name, length * sizeof(char16_t));
  copy[length] = 0;
  Next += need;
  Left -= need;
  return copy;
}

}  // namespace tarvelo
