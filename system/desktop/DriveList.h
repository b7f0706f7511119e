#pragma once
// The drives of the drive box, from the engine's drive list (platform/Drives.h). On Linux a
// "drive" is a mount point; items are structured: the caption is for display only.
#include "platform/Drives.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace tarvelo {

struct TDriveItem {
  QString MountPoint;
  QString Device;       // the mount source: "/dev/sdb2", "//server/share", "tmpfs", an image file
  QString FileSystem;   // "NTFS" for every NTFS driver, else the kernel's type name
  QString DisplayName;  // the volume label, else a name for its kind ("Local Disk", ...)
  TDriveKind Kind = TDriveKind::dkUnknown;
  int DriveItemValue = DriveValueEnumerate;

  // For example "[/mnt/win] Windows (NTFS, sdb2)".
  QString Caption() const;
  bool operator==(const TDriveItem&) const = default;
};

TDriveItem ToDriveItem(const TDrive& drive);
// The drives of this system.
std::vector<TDriveItem> ListLogicalDrives();

// Why a drive that may be read through its MFT was read by listing folders, for the status
// line ("; read by listing folders: no permission to read /dev/sdb2 (...)"); empty for other
// drives. openError: what opening its device gave (an errno value, 0 when it opened).
QString ListingNote(const TDriveItem& drive, int openError);
// The same, opening the device now; empty without a drive.
QString ListingNote(const std::optional<TDriveItem>& drive);

// Follows the kernel's mount table: Changed() after every mount, unmount and remount (the
// kernel flags each one on an open /proc/self/mountinfo as an exceptional condition for poll).
// Without that file nothing is ever reported.
class TMountTableWatcher : public QObject {
  Q_OBJECT
public:
  explicit TMountTableWatcher(QObject* parent = nullptr);
  ~TMountTableWatcher() override;

signals:
  void Changed();

private:
  int Fd = -1;
  QSocketNotifier* Notifier = nullptr;
};

}  // namespace tarvelo
