#include "EntryStore.h"

#include <cstring>

namespace tarvelo {

const void* TNameArena::Store(const char16_t* name, size_t length, bool& wide) {
  wide = !FitsLatin(name, length);
  const size_t pad = wide ? reinterpret_cast<uintptr_t>(Next) & 1 : 0;
  const size_t need = pad + (wide ? 2 * length : length);
  // A name of MaxUnits wide units takes 128 KiB: it always fits a new block.
  static_assert(2 * MaxUnits + 1 <= LargeBlockBytes);
  if (need > Left) {
    Blocks.emplace_back(AllocateLargeBlock());
    Next = static_cast<uint8_t*>(Blocks.back().get());
    Left = LargeBlockBytes;
    return Store(name, length, wide);
  }
  uint8_t* copy = Next + pad;
  if (wide) std::memcpy(copy, name, 2 * length);
  else
    for (size_t i = 0; i < length; ++i) copy[i] = static_cast<uint8_t>(name[i]);
  Next += need;
  Left -= need;
  return copy;
}

}  // namespace tarvelo
