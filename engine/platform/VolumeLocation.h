#pragma once
// Where a volume given to the engine lies: what to open for its raw bytes, and where its files
// are reached on this system, if it is mounted.
#include <optional>
#include <string>

namespace tarvelo {

struct TVolumeLocation {
  std::string Device;      // what to open
  std::string MountPoint;  // where it is mounted ("/mnt/win", "D:"), or empty
};

// A block device or image file, mounted or not, or the folder a volume is mounted at (on
// Windows also "\\.\X:", "X:" and "X:\"); nothing for a folder that is not a mount point.
std::optional<TVolumeLocation> LocateVolume(const std::string& path);

}  // namespace tarvelo
