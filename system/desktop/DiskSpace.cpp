/*
 * Turns statvfs block counts into bytes.
 */
#include "DiskSpace.h"

#include "TextConv.h"

#include <sys/statvfs.h>

namespace tarvelo {

TDiskSpace QueryDiskSpace(const QString& mountPoint) {
  struct statvfs st {};
  if (::statvfs(ToUtf8(mountPoint.toStdU16String()).c_str(), &st) != 0) return {};
  // Counts are in units of f_frsize, widened first so that the product is 64-bit.
  return {uint64_t(st.f_blocks) * st.f_frsize, uint64_t(st.f_bfree) * st.f_frsize};
}

}  // namespace tarvelo
