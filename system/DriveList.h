#pragma once
// The drives of the drive box, from the engine's drive list (platform/Drives.h). On Linux a
// "drive" is a mount point; items are structured: the caption is for display only.
#include "platform/Drives.h"

#include <QString>
#include <vector>

namespace tarvelo {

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

TDriveItem ToDriveItem(const TDrive& drive);
// The drives of this system.
std::vector<TDriveItem> ListLogicalDrives();

}  // namespace tarvelo
