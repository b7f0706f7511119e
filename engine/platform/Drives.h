#pragma once
// The drives a user can pick as scan source: the logical drives on Windows, the mount points of
// the mount table on Linux (pseudo file systems and the system's own mounts under /proc, /sys,
// /dev and /run left out). Items are structured; captions are the clients' business.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "MountTable.h"

namespace tarvelo {

// In the order of the Windows drive-type codes 0 to 6.
enum class TDriveKind { dkUnknown, dkNoRootDir, dkRemovable, dkFixed, dkRemote, dkCDROM, dkRamDisk };

// DriveItemValue of a drive-box item: scan by enumeration (also the dump-file item), scan
// through the MFT, pick a folder.
inline constexpr int DriveValueEnumerate = 0;
inline constexpr int DriveValueMft = 1;
inline constexpr int DriveValueFolder = 2;

struct TDrive {
  std::string Root;         // "C:\" on Windows, the mount point on Linux (UTF-8)
  std::string Device;       // Linux: the mount source ("/dev/sdb2", "//server/share"); Windows: empty
  std::string FileSystem;   // "NTFS" for every NTFS driver; empty when unknown
  std::string DisplayName;  // the volume label, else a name for its kind ("Local Disk", ...)
  TDriveKind Kind = TDriveKind::dkUnknown;
  int DriveItemValue = DriveValueEnumerate;
};

// "fixed", "removable", ... for scripts; "Local Disk", "Removable Disk", ... for people.
const char* DriveKindName(TDriveKind kind);
std::string DriveKindDisplayName(TDriveKind kind);

// What the mount table does not tell about a block device, or about the image file that a
// FUSE driver mounted (Linux).
struct TBlockDeviceInfo {
  bool Removable = false;
  std::string FsType;  // as udev detected it ("ntfs", "exfat"), or "ntfs" for an NTFS image; empty when unknown
  std::string Label;
  bool ImageFile = false;  // the source is a regular file (ntfs-3g x.img MNT)
};
using TBlockDeviceProbe = std::function<TBlockDeviceInfo(const std::string& devicePath)>;

// One item per mount point (the topmost mount wins), sorted by mount point. Value 1 exactly
// for a fixed NTFS volume mounted from its root folder (a bind mount of a sub-folder is an
// alias, like a SUBST drive, and gets 0). An NTFS image file mounted through FUSE (type
// "fuse", the image as source) is a fixed NTFS drive whose device is the image: it is read
// through its MFT like a disk.
std::vector<TDrive> BuildDriveList(const std::vector<TMountPoint>& mounts, const TBlockDeviceProbe& probe);
// Empty facts when the path is no block device or nothing can be read: whether its disk is
// removable (/sys/block/<disk>/removable), the file system type and label udev detected. For a
// regular file: ImageFile, and FsType "ntfs" when it starts with an NTFS boot sector.
TBlockDeviceInfo ProbeBlockDevice(const std::string& devicePath);
// The "\x20"-style escapes of the udev database, as in its ID_FS_LABEL_ENC entries.
std::string DecodeUdevText(std::string_view text);

// What Windows says of one logical drive.
struct TWindowsDriveFacts {
  std::string Root;        // "C:\"
  unsigned DriveType = 0;  // GetDriveType's code
  std::string FileSystem;  // empty when the volume information cannot be read
  std::string Label;
  std::string DosDevice;  // QueryDosDevice's text, every target string; empty on failure
};
// Value 1 exactly for a fixed drive whose file system is "NTFS" (case-sensitive) and that is
// not a SUBST alias (its device text holds "\??\").
TDrive MakeWindowsDrive(const TWindowsDriveFacts& facts);

// The drives of this system, in the system's order (Windows: by letter; Linux: by mount point).
std::vector<TDrive> ReadDrives();

}  // namespace tarvelo
