// Volumes on Linux: the mount table tells where a device or image is mounted, and which
// device a mount point stands for.
#include "FileStatus.h"
#include "MountTable.h"
#include "VolumeLocation.h"

namespace tarvelo {

std::optional<TVolumeLocation> LocateVolume(const std::string& path) {
  const TFileStatus status = StatPath(path);
  const bool isFolder = status.Kind == TFileKind::Folder;
  const bool isDevice = status.Kind == TFileKind::BlockDevice;
  const std::string real = RealPath(path);
  TVolumeLocation location{path, {}};
  // Any file system type: ntfs-3g mounts an image as "fuse", a device as "fuseblk", and the
  // boot sector decides anyway whether it is NTFS.
  for (const TMountPoint& m : ReadMountTable()) {
    const bool isThis = isFolder ? m.MountPoint == real
                                 : (RealPath(m.Source) == real ||
                                    (isDevice && m.Major != 0 && unsigned(m.Major) == status.DeviceMajor &&
                                     unsigned(m.Minor) == status.DeviceMinor));
    if (!isThis) continue;
    location.MountPoint = m.MountPoint;
    if (isFolder) location.Device = m.Source;
  }
  if (isFolder && location.MountPoint.empty()) return std::nullopt;
  return location;
}

}  // namespace tarvelo
