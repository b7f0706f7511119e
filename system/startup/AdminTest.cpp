#include "AdminTest.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace tarvelo {

QString AdminTestDevice(const std::vector<TDriveItem>& drives) {
  // A disk's device tells about the rights; an image file that its owner mounted does not.
  for (const TDriveItem& d : drives)
    if (d.DriveItemValue == DriveValueMft && d.Device.startsWith(QLatin1String("/dev/"))) return d.Device;
  for (const TDriveItem& d : drives)
    if (d.Kind == TDriveKind::dkFixed && d.Device.startsWith(QLatin1String("/dev/"))) return d.Device;
  for (const TDriveItem& d : drives)
    if (d.DriveItemValue == DriveValueMft) return d.Device;
  return {};
}

bool IsRunningAsAdmin(const TCmdLine& cmd, bool trustRelaunchSwitch, const std::vector<TDriveItem>& drives) {
  if (trustRelaunchSwitch && cmd.GetCmdSwitch(QStringLiteral("runningas")) == QLatin1String("1")) return true;
  if (geteuid() == 0) return true;
  const QString device = AdminTestDevice(drives);
  if (device.isEmpty()) return false;
  const int fd = open(QFile::encodeName(device).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool IsRunningAsAdmin(const TCmdLine& cmd, bool trustRelaunchSwitch) {
  if (trustRelaunchSwitch && cmd.GetCmdSwitch(QStringLiteral("runningas")) == QLatin1String("1"))
    return true;  // skip reading the mount table
  return IsRunningAsAdmin(cmd, trustRelaunchSwitch, ListLogicalDrives());
}

}  // namespace tarvelo
