// The rules that turn what the system says of its drives into drive items, for both systems;
// the queries themselves are in PosixDrives.cpp and WinDrives.cpp.
#include "Drives.h"

#include <algorithm>
#include <map>

namespace tarvelo {

namespace {

bool OneOf(std::string_view value, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// A text shorter than the prefix just compares unequal, because substr clamps its length.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Names must match exactly. tmpfs and ramfs are not in the list, so such a mount outside the
// system folders stays and KindOf makes it a RAM disk.
bool IsPseudoFileSystem(std::string_view type) {
  return OneOf(type, {"proc",       "sysfs",  "devtmpfs",  "devpts",  "cgroup",          "cgroup2",
                      "securityfs", "pstore", "bpf",       "debugfs", "tracefs",         "configfs",
                      "fusectl",    "mqueue", "hugetlbfs", "autofs",  "binfmt_misc",     "efivarfs",
                      "rpc_pipefs", "nsfs",   "selinuxfs", "nfsd",    "fuse.gvfsd-fuse", "fuse.portal"});
}

bool IsSystemMountPoint(std::string_view path) {
  // Tested before the loop, whose "/run" entry would otherwise take "/run/media/usb" for a system
  // mount.
  if (path == "/run/media" || StartsWith(path, "/run/media/"))
    return false;  // where some desktops mount removable media
  // The slash test keeps "/devices" from matching "/dev". The index is in range, since a path that
  // starts with top without being equal to it is longer.
  for (std::string_view top : {"/proc", "/sys", "/dev", "/run"})
    if (path == top || (StartsWith(path, top) && path[top.size()] == '/')) return true;
  return false;
}

bool IsRemoteFileSystem(std::string_view type) {
  return OneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "davfs",
                      "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.glusterfs", "fuse.davfs2"});
}

// ntfs-3g mounts an image file as plain "fuse" with the image's absolute path as source.
bool IsFuseImage(std::string_view type, std::string_view source) {
  return type == "fuse" && StartsWith(source, "/") && !StartsWith(source, "/dev/");
}

// The first matching rule wins: the mount's type, then the image flag, then the source path. A
// source that no rule knows, such as "overlay", ends as dkUnknown and so never gets the MFT value.
TDriveKind KindOf(std::string_view type, std::string_view source, const TBlockDeviceInfo& info) {
  if (type == "tmpfs" || type == "ramfs") return TDriveKind::dkRamDisk;
  if (IsRemoteFileSystem(type)) return TDriveKind::dkRemote;
  if (info.ImageFile) return TDriveKind::dkFixed;
  if (StartsWith(source, "/dev/")) {
    // Must precede the removable flag, or an optical drive flagged as removable would be listed as
    // a removable disk.
    if (StartsWith(source, "/dev/sr")) return TDriveKind::dkCDROM;
    return info.Removable ? TDriveKind::dkRemovable : TDriveKind::dkFixed;
  }
  // A zfs source is a dataset name such as "tank/home", not a path under /dev/, so only the type
  // identifies it.
  if (type == "zfs") return TDriveKind::dkFixed;
  return TDriveKind::dkUnknown;
}

// MakeMountDrive compares the result with "NTFS" exactly, so each NTFS driver has to come out
// under that spelling. A fuseblk mount that udev calls "exfat" gives "exfat"; one without a udev
// type gives "NTFS".
std::string FileSystemName(const std::string& type, const TBlockDeviceInfo& info) {
  if (type == "ntfs" || type == "ntfs3") return "NTFS";
  // ntfs-3g mounts as "fuseblk", as do a few other FUSE drivers; udev tells them apart.
  if (type == "fuseblk") return info.FsType.empty() || info.FsType == "ntfs" ? "NTFS" : info.FsType;
  // An image mount has the bare type "fuse"; what the probe found in the file is the only sign of
  // NTFS.
  if (info.ImageFile && info.FsType == "ntfs") return "NTFS";
  return type;
}

TDrive MakeMountDrive(const TMountPoint& m, const TBlockDeviceProbe& probe) {
  // Sources such as "//server/share" are not probed and keep the default facts: not removable, no
  // label, no image. An empty probe has the same effect, where calling it would throw.
  const bool probed = StartsWith(m.Source, "/dev/") || IsFuseImage(m.FsType, m.Source);
  const TBlockDeviceInfo info = probed && probe ? probe(m.Source) : TBlockDeviceInfo();
  TDrive drive;
  drive.Root = m.MountPoint;
  drive.Device = m.Source;
  drive.Kind = KindOf(m.FsType, m.Source, info);
  drive.FileSystem = FileSystemName(m.FsType, info);
  drive.DisplayName = info.Label.empty() ? DriveKindDisplayName(drive.Kind) : info.Label;
  // With /dev/sdb2 as a fixed ntfs3 disk, a mount whose Root is "/" gets DriveValueMft; a bind
  // mount with Root "/photos" keeps DriveValueEnumerate.
  if (drive.Kind == TDriveKind::dkFixed && drive.FileSystem == "NTFS" && m.Root == "/")
    drive.DriveItemValue = DriveValueMft;
  return drive;
}

}  // namespace

const char* DriveKindName(TDriveKind kind) {
  // Without a default label, compilers can warn when a new kind is not handled here.
  switch (kind) {
    case TDriveKind::dkNoRootDir: return "no-root";
    case TDriveKind::dkRemovable: return "removable";
    case TDriveKind::dkFixed: return "fixed";
    case TDriveKind::dkRemote: return "remote";
    case TDriveKind::dkCDROM: return "optical";
    case TDriveKind::dkRamDisk: return "ram";
    case TDriveKind::dkUnknown: break;
  }
  return "unknown";
}

std::string DriveKindDisplayName(TDriveKind kind) {
  switch (kind) {
    case TDriveKind::dkFixed: return "Local Disk";
    case TDriveKind::dkRemovable: return "Removable Disk";
    case TDriveKind::dkRemote: return "Network Drive";
    case TDriveKind::dkCDROM: return "CD Drive";
    case TDriveKind::dkRamDisk: return "RAM Disk";
    default: return "Drive";
  }
}

std::vector<TDrive> BuildDriveList(const std::vector<TMountPoint>& mounts, const TBlockDeviceProbe& probe) {
  // Later lines of the table are mounted over earlier ones at the same place.
  std::map<std::string, const TMountPoint*> topmost;
  // The map points into mounts, which outlives it. Filtering comes first, so an autofs line never
  // displaces a real file system at the same mount point.
  for (const TMountPoint& m : mounts)
    if (!IsPseudoFileSystem(m.FsType) && !IsSystemMountPoint(m.MountPoint)) topmost[m.MountPoint] = &m;
  std::vector<TDrive> drives;
  // The map's key order gives the sorting by mount point, and only topmost mounts are probed.
  for (const auto& [mountPoint, entry] : topmost) drives.push_back(MakeMountDrive(*entry, probe));
  return drives;
}

std::string DecodeUdevText(std::string_view in) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    // An incomplete or non-hex escape is copied as it stands. "A\x20B" becomes "A B": 2 * 16 + 0 =
    // 32, a blank.
    const bool escape =
        in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x' && hex(in[i + 2]) >= 0 && hex(in[i + 3]) >= 0;
    if (escape) {
      out += static_cast<char>(hex(in[i + 2]) * 16 + hex(in[i + 3]));
      i += 3;
    } else {
      out += in[i];
    }
  }
  return out;
}

TDrive MakeWindowsDrive(const TWindowsDriveFacts& facts) {
  TDrive drive;
  drive.Root = facts.Root;
  // The cast relies on TDriveKind following the Windows codes: 3 becomes dkFixed. Codes above 6
  // have no enumerator.
  drive.Kind = facts.DriveType <= 6 ? static_cast<TDriveKind>(facts.DriveType) : TDriveKind::dkUnknown;
  drive.FileSystem = facts.FileSystem;
  drive.DisplayName = facts.Label.empty() ? DriveKindDisplayName(drive.Kind) : facts.Label;
  const bool subst = facts.DosDevice.find("\\??\\") != std::string::npos;
  if (drive.Kind == TDriveKind::dkFixed && drive.FileSystem == "NTFS" && !subst) drive.DriveItemValue = DriveValueMft;
  return drive;
}

}  // namespace tarvelo
