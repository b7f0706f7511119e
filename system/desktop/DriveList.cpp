/*
 * Turns the engine's drives into items for display, explains why an MFT drive was read by listing
 * folders, and signals changes of the mount table. The explanation depends on an errno value,
 * which the second ListingNote gets by briefly opening the device itself. The watcher holds one
 * descriptor open for its whole life, because its notifier polls it.
 */
#include "DriveList.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarvelo {

QString TDriveItem::Caption() const {
  QString device = Device;
  if (device.startsWith(QLatin1String("/dev/"))) device = device.mid(5);
  QString details = FileSystem;
  // A tmpfs mounted from "tmpfs" would otherwise read "(tmpfs, tmpfs)".
  if (!device.isEmpty() && device != FileSystem && device != QLatin1String("none"))
    details += QStringLiteral(", ") + device;
  // One arg call with three strings replaces them in a single pass, so a "%2" inside a mount point
  // stays as it is.
  return QStringLiteral("[%1] %2 (%3)").arg(MountPoint, DisplayName, details);
}

TDriveItem ToDriveItem(const TDrive& drive) {
  return {QString::fromStdString(drive.Root),
          QString::fromStdString(drive.Device),
          QString::fromStdString(drive.FileSystem),
          QString::fromStdString(drive.DisplayName),
          drive.Kind,
          drive.DriveItemValue};
}

std::vector<TDriveItem> ListLogicalDrives() {
  std::vector<TDriveItem> items;
  for (const TDrive& drive : ReadDrives()) items.push_back(ToDriveItem(drive));
  return items;
}

QString ListingNote(const TDriveItem& drive, int openError) {
  if (drive.DriveItemValue != DriveValueMft) return {};
  QString why;
  if (openError == EACCES || openError == EPERM) why = QStringLiteral("no permission to read %1").arg(drive.Device);
  else if (openError != 0)
    why = QStringLiteral("%1 could not be opened: %2")
              .arg(drive.Device, QString::fromLocal8Bit(std::strerror(openError)));
  else why = QStringLiteral("no administrator rights");
  return QStringLiteral("; read by listing folders: %1 (Restart as Administrator reads its MFT)").arg(why);
}

QString ListingNote(const std::optional<TDriveItem>& drive) {
  if (!drive || drive->DriveItemValue != DriveValueMft) return {};
  const int fd = ::open(QFile::encodeName(drive->Device).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // errno is taken before close can change it.
  const int error = fd < 0 ? errno : 0;
  if (fd >= 0) ::close(fd);
  return ListingNote(*drive, error);
}

TMountTableWatcher::TMountTableWatcher(QObject* parent) : QObject(parent) {
  Fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return;
  Notifier = new QSocketNotifier(Fd, QSocketNotifier::Exception, this);
  // Each poll that reports a change also takes it in: the next one waits for the next change.
  connect(Notifier, &QSocketNotifier::activated, this, &TMountTableWatcher::Changed);
}

TMountTableWatcher::~TMountTableWatcher() {
  // Deleted by hand: as a child it would go only after this body, when its descriptor is already
  // closed.
  delete Notifier;
  if (Fd >= 0) ::close(Fd);
}

}  // namespace tarvelo
