#pragma once
// Choice of the display unit for a byte count. The text itself is made by the caller, which
// knows the user's separators (QLocale in the GUI, plain "," and "." in the command line).
#include <cstdint>

namespace tarvelo {

enum class TDisplayUnit { Dynamic, Bytes, KB, MB, GB };

struct TSizeParts {
  double Value = 0;         // the count in the chosen unit
  int Decimals = 0;         // decimals to show, rounded half away from zero
  bool Grouped = true;      // thousands separators
  const char* Suffix = "";  // appended after the number, with its leading blank
  bool PlainZero = false;   // show the text "0" and nothing else
};

// 1 KB = 1024 bytes; there is no unit above GB. The thresholds compare the exact integer.
TSizeParts SplitSize(uint64_t bytes, TDisplayUnit unit);

}  // namespace tarvelo
