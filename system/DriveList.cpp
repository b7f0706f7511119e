/*
 * Converts the engine's drives to items with Qt strings and builds their display text.
 */
#include "DriveList.h"

namespace tarvelo {

QString TDriveItem::Caption() const {
  QString device = Device;
  if (device.startsWith(QLatin1String("/dev/"))) device = device.mid(5);
  QString details = FileSystem;
  // A source that repeats the type is left out: tmpfs mounted from "tmpfs" shows "(tmpfs)".
  if (!device.isEmpty() && device != FileSystem && device != QLatin1String("none"))
    details += QStringLiteral(", ") + device;
  // One arg call fills all three places in a single pass, so a "%2" inside a mount point stays
  // literal.
  return QStringLiteral("[%1] %2 (%3)").arg(MountPoint, DisplayName, details);
}

TDriveItem ToDriveItem(const TDrive& drive) {
  return {QString::fromStdString(drive.Root), QString::fromStdString(drive.Device),
          QString::fromStdString(drive.FileSystem), QString::fromStdString(drive.DisplayName),
          drive.Kind, drive.DriveItemValue};
}

std::vector<TDriveItem> ListLogicalDrives() {
  std::vector<TDriveItem> items;
  for (const TDrive& drive : ReadDrives()) items.push_back(ToDriveItem(drive));
  return items;
}

}  // namespace tarvelo
