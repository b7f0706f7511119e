#pragma once
// The size of a mounted volume and its free space, as df counts them ("Used" is total - free).
#include <QString>
#include <cstdint>

namespace tarvelo {

struct TDiskSpace {
  uint64_t Total = 0;  // 0 when the volume cannot be queried
  uint64_t Free = 0;
};

TDiskSpace QueryDiskSpace(const QString& mountPoint);

}  // namespace tarvelo
