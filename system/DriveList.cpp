#include "DriveList.h"

#include "BlockDeviceProbe.h"

#include <QSet>
#include <algorithm>
#include <map>

namespace tarvelo {

namespace {

bool IsPseudoFileSystem(const QString& type) {
  static const QSet<QString> pseudo = {
      "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "pstore", "bpf",
      "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs", "binfmt_misc",
      "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs", "nfsd", "fuse.gvfsd-fuse", "fuse.portal"};
  return pseudo.contains(type);
}

bool IsSystemMountPoint(const QString& path) {
  if (path.startsWith(QLatin1String("/run/media/")) || path == QLatin1String("/run/media"))
    return false;  // where some desktops mount removable media
  for (const char* top : {"/proc", "/sys", "/dev", "/run"}) {
    const QString prefix = QLatin1String(top);
    if (path == prefix || path.startsWith(prefix + QLatin1Char('/'))) return true;
  }
  return false;
}

bool IsRemoteFileSystem(const QString& type) {
  static const QSet<QString> remote = {
      "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs",
      "davfs", "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.glusterfs", "fuse.davfs2"};
  return remote.contains(type);
}

TDriveKind KindOf(const QString& type, const QString& source, const TBlockDeviceInfo& info) {
  if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs"))
    return TDriveKind::dkRamDisk;
  if (IsRemoteFileSystem(type)) return TDriveKind::dkRemote;
  if (source.startsWith(QLatin1String("/dev/"))) {
    if (source.startsWith(QLatin1String("/dev/sr"))) return TDriveKind::dkCDROM;
    return info.Removable ? TDriveKind::dkRemovable : TDriveKind::dkFixed;
  }
  if (type == QLatin1String("zfs")) return TDriveKind::dkFixed;
  return TDriveKind::dkUnknown;
}

QString FileSystemName(const QString& type, const TBlockDeviceInfo& info) {
  if (type == QLatin1String("ntfs") || type == QLatin1String("ntfs3"))
    return QStringLiteral("NTFS");
  // ntfs-3g mounts as "fuseblk", as do a few other FUSE drivers; udev tells them apart.
  if (type == QLatin1String("fuseblk"))
    return info.FsType.isEmpty() || info.FsType == QLatin1String("ntfs") ? QStringLiteral("NTFS")
                                                                          : info.FsType;
  return type;
}

QString KindName(TDriveKind kind) {
  switch (kind) {
    case TDriveKind::dkFixed: return QStringLiteral("Local Disk");
    case TDriveKind::dkRemovable: return QStringLiteral("Removable Disk");
    case TDriveKind::dkRemote: return QStringLiteral("Network Drive");
    case TDriveKind::dkCDROM: return QStringLiteral("CD Drive");
    case TDriveKind::dkRamDisk: return QStringLiteral("RAM Disk");
    default: return QStringLiteral("Drive");
  }
}

TDriveItem MakeItem(const TMountPoint& m, const TBlockDeviceProbe& probe) {
  const QString source = QString::fromStdString(m.Source);
  const QString type = QString::fromStdString(m.FsType);
  const bool block = source.startsWith(QLatin1String("/dev/"));
  const TBlockDeviceInfo info = block && probe ? probe(source) : TBlockDeviceInfo();
  TDriveItem item;
  item.MountPoint = QString::fromStdString(m.MountPoint);
  item.Device = source;
  item.Kind = KindOf(type, source, info);
  item.FileSystem = FileSystemName(type, info);
  item.DisplayName = info.Label.isEmpty() ? KindName(item.Kind) : info.Label;
  const bool wholeVolume = m.Root == "/";
  if (item.Kind == TDriveKind::dkFixed && item.FileSystem == QLatin1String("NTFS") && wholeVolume)
    item.DriveItemValue = DriveValueMft;
  return item;
}

}  // namespace

QString TDriveItem::Caption() const {
  QString device = Device;
  if (device.startsWith(QLatin1String("/dev/"))) device = device.mid(5);
  QString details = FileSystem;
  if (!device.isEmpty() && device != FileSystem && device != QLatin1String("none"))
    details += QStringLiteral(", ") + device;
  return QStringLiteral("[%1] %2 (%3)").arg(MountPoint, DisplayName, details);
}

std::vector<TDriveItem> BuildDriveList(const std::vector<TMountPoint>& mounts,
                                       const TBlockDeviceProbe& probe) {
  // Later lines of the table are mounted over earlier ones at the same place.
  std::map<QString, const TMountPoint*> topmost;
  for (const TMountPoint& m : mounts) {
    const QString mountPoint = QString::fromStdString(m.MountPoint);
    if (!IsPseudoFileSystem(QString::fromStdString(m.FsType)) && !IsSystemMountPoint(mountPoint))
      topmost[mountPoint] = &m;
  }
  std::vector<TDriveItem> items;
  for (const auto& [mountPoint, entry] : topmost) items.push_back(MakeItem(*entry, probe));
  return items;
}

std::vector<TDriveItem> ListLogicalDrives() {
  return BuildDriveList(ReadMountTable(), ProbeBlockDevice);
}

}  // namespace tarvelo
