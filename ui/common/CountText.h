#pragma once
// A count with the noun that fits it: "1 file", "2 files", "1,000 files".
#include "FormatSize.h"

#include <QString>

namespace tarvelo {

inline QString CountText(uint64_t count, const char* one, const char* many) {
  return FormatCount(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

}  // namespace tarvelo
