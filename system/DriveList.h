#pragma once
// The drives the user can pick as scan source. On Linux a "drive" is a mount point of the
// mount table; pseudo file systems and the system's own mounts under /proc, /sys, /dev and
// /run are left out. Items are structured: the caption is for display only.
#include "platform/MountTable.h"

#include <QString>
#include <functional>
#include <vector>

namespace tarvelo {

enum class TDriveKind { dkUnknown, dkNoRootDir, dkRemovable, dkFixed, dkRemote, dkCDROM, dkRamDisk };

// DriveItemValue of a drive-box item: scan by enumeration (also the dump-file item), scan
// through the MFT, pick a folder.
inline constexpr int DriveValueEnumerate = 0;
inline constexpr int DriveValueMft = 1;
inline constexpr int DriveValueFolder = 2;

struct TDriveItem {
  QString MountPoint;
  QString Device;      // the mount source: "/dev/sdb2", "//server/share", "tmpfs"
  QString FileSystem;  // "NTFS" for every NTFS driver, else the kernel's type name
  QString DisplayName; // the volume label, else a name for its kind ("Local Disk", ...)
  TDriveKind Kind = TDriveKind::dkUnknown;
  int DriveItemValue = DriveValueEnumerate;

  // For example "[/mnt/win] Windows (NTFS, sdb2)".
  QString Caption() const;
};

// What the mount table does not tell about a block device.
struct TBlockDeviceInfo {
  bool Removable = false;
  QString FsType;  // as udev detected it ("ntfs", "exfat"); empty when unknown
  QString Label;
};
using TBlockDeviceProbe = std::function<TBlockDeviceInfo(const QString& devicePath)>;

// One item per mount point (the topmost mount wins), sorted by mount point. Value 1 exactly
// for a fixed NTFS volume mounted from its root folder (a bind mount of a sub-folder is an
// alias, like a SUBST drive, and gets 0).
std::vector<TDriveItem> BuildDriveList(const std::vector<TMountPoint>& mounts,
                                       const TBlockDeviceProbe& probe);
// The drives of this system, from /proc/self/mountinfo, /sys and the udev database.
std::vector<TDriveItem> ListLogicalDrives();

}  // namespace tarvelo
