#pragma once
// Sizes summed over a tree. Files reach 2^63 - 1 bytes, so a few of them overflow 64 bits: a
// sum that does not fit is held at the largest size instead of wrapping round to a small one.
#include <cstdint>

namespace tarvelo {

constexpr uint64_t SaturatedSize = UINT64_MAX;

// a + b, or SaturatedSize with `saturated` set when the sum does not fit.
inline uint64_t AddSizes(uint64_t a, uint64_t b, bool& saturated) {
  uint64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) [[unlikely]] {
    saturated = true;
    return SaturatedSize;
  }
  return sum;
}

inline uint64_t AddSizes(uint64_t a, uint64_t b) {
  bool saturated = false;
  return AddSizes(a, b, saturated);
}

}  // namespace tarvelo
