#pragma once
// Entry pointers as 32-bit codes, for sorting a list of millions of entries in the list's own
// storage: the table's entries lie in a few large blocks, so a pointer is its 2 MiB window's
// number and its 8-byte step within that window. Pointers that do not fit (more than 2^14
// windows, or not 8-byte aligned) are refused; the caller then works on a copy.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "FileEntry.h"

namespace tarvelo {

class TEntryCodes {
public:
  static constexpr unsigned StepBits = 18;  // 8-byte steps of a 2 MiB window
  static constexpr uint32_t MaxWindows = uint32_t(1) << (32 - StepBits);

  // maxWindows: fewer than the codes can tell apart (tests).
  explicit TEntryCodes(uint32_t maxWindows = MaxWindows) : WindowLimit(std::min(maxWindows, MaxWindows)) {}

  // Makes room for e's code; false (from then on) when it cannot have one.
  bool Admit(const TFileEntry* e) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(e);
    if (p % 8 != 0) Fits = false;
    const uintptr_t window = p >> (StepBits + 3);
    if (Fits && window != LastWindow) {
      LastWindow = window;
      const auto [at, added] = WindowIndex.try_emplace(window, static_cast<uint32_t>(Windows.size()));
      if (added) Windows.push_back(window << (StepBits + 3));
      LastIndex = at->second;
      if (Windows.size() > WindowLimit) Fits = false;
    }
    return Fits;
  }
  bool AllFit() const { return Fits; }
  // Each window's start, by window number: what Decode needs, for a copy of it.
  const std::vector<uintptr_t>& WindowStarts() const { return Windows; }

  // Only for admitted entries, while all fit.
  uint32_t Encode(const TFileEntry* e) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(e);
    const uintptr_t window = p >> (StepBits + 3);
    if (window != LastWindow) {
      LastWindow = window;
      LastIndex = WindowIndex.find(window)->second;
    }
    return LastIndex << StepBits | static_cast<uint32_t>((p - Windows[LastIndex]) >> 3);
  }
  TFileEntry* Decode(uint32_t code) const {
    return reinterpret_cast<TFileEntry*>(Windows[code >> StepBits] + (uintptr_t(code & StepMask) << 3));
  }

private:
  static constexpr uint32_t StepMask = (uint32_t(1) << StepBits) - 1;
  const uint32_t WindowLimit;
  std::vector<uintptr_t> Windows;  // each window's start
  std::unordered_map<uintptr_t, uint32_t> WindowIndex;
  uintptr_t LastWindow = UINTPTR_MAX;
  uint32_t LastIndex = 0;
  bool Fits = true;
};

}  // namespace tarvelo
