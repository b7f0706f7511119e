/*
 * Picks the unit and number style for a byte count, testing from the largest unit down, so that
 * Dynamic takes the first one reached: 1536 gives 1.5 with " KB".
 */
#include "SizeFormat.h"

namespace tarvelo {

TSizeParts SplitSize(uint64_t bytes, TDisplayUnit unit) {
  constexpr uint64_t KB = 1024, MB = KB * 1024, GB = MB * 1024;
  const bool dynamic = unit == TDisplayUnit::Dynamic;
  const long double v = static_cast<long double>(bytes);
  if ((dynamic && bytes >= GB) || unit == TDisplayUnit::GB) return {static_cast<double>(v / GB), 1, true, " GB", false};
  if ((dynamic && bytes >= MB) || unit == TDisplayUnit::MB) return {static_cast<double>(v / MB), 1, true, " MB", false};
  if ((dynamic && bytes >= KB) || unit == TDisplayUnit::KB) return {static_cast<double>(v / KB), 1, true, " KB", false};
  // Reached only for Bytes or Dynamic; a fixed larger unit shows zero with its suffix.
  if (bytes == 0) return {0, 0, false, "", true};
  return {static_cast<double>(bytes), 0, true, dynamic ? " Bytes" : "", false};
}

}  // namespace tarvelo
