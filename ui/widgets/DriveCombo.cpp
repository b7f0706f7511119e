/*
 * Fills the drive box and answers questions about its entries from the data stored on them rather
 * than from their positions. RefillDriveBox rebuilds through BuildDriveBox, which in turn starts
 * with FillDriveCombo. The box's signals are blocked during these changes, so a caller that
 * depends on the selection must read it afterwards.
 */
#include "DriveCombo.h"

#include <QSignalBlocker>
#include <algorithm>

namespace tarvelo {

namespace {

// Each lookup falls back to the hard disk icon when the theme lacks the wanted one; optical drives
// try two names first.
QIcon DriveIcon(TDriveKind kind) {
  const QIcon disk = QIcon::fromTheme(QStringLiteral("drive-harddisk"));
  switch (kind) {
    case TDriveKind::dkRemovable: return QIcon::fromTheme(QStringLiteral("drive-removable-media"), disk);
    case TDriveKind::dkRemote: return QIcon::fromTheme(QStringLiteral("folder-remote"), disk);
    case TDriveKind::dkCDROM:
      return QIcon::fromTheme(QStringLiteral("drive-optical"), QIcon::fromTheme(QStringLiteral("media-optical"), disk));
    case TDriveKind::dkRamDisk: return QIcon::fromTheme(QStringLiteral("media-flash"), disk);
    default: return disk;
  }
}

}  // namespace

void FillDriveCombo(QComboBox* cbDrive, const std::vector<TDriveItem>& drives) {
  // Filling must not count as the user's choice, which would start a scan.
  const QSignalBlocker quiet(cbDrive);
  cbDrive->clear();
  for (const TDriveItem& drive : drives) {
    cbDrive->addItem(DriveIcon(drive.Kind), drive.Caption(), drive.DriveItemValue);
    cbDrive->setItemData(cbDrive->count() - 1, QVariant::fromValue(drive), DriveItemRole);
  }
  cbDrive->setCurrentIndex(drives.empty() ? -1 : 0);
}

void BuildDriveBox(QComboBox* cbDrive, const std::vector<TDriveItem>& drives) {
  FillDriveCombo(cbDrive, drives);
  // The blocker in FillDriveCombo ended with that call. Without drives, selected is -1, and adding
  // to an empty box would make the new entry current, so the index is put back below.
  const QSignalBlocker quiet(cbDrive);
  const int selected = cbDrive->currentIndex();
  cbDrive->addItem(QStringLiteral("<Select Directory...>"), DriveValueFolder);
  cbDrive->addItem(QStringLiteral("<MFT file>"), DriveValueEnumerate);
  cbDrive->setCurrentIndex(selected);
}

// With drives /a and /b, losing /a gives {-1, 0, 1, 2}: /b moves from 1 to 0 and the last two
// entries move up by one.
std::vector<int> RefillDriveBox(QComboBox* cbDrive, const std::vector<TDriveItem>& drives) {
  // An entry is its drive's mount point, or the text of one of the two entries after the drives.
  auto identity = [cbDrive](int i) {
    // Reads the box as it is at the time of the call, so the old identities must be collected
    // before the rebuild. The prefixes keep a mount point from matching an entry's text.
    const std::optional<TDriveItem> drive = DriveItemAt(cbDrive, i);
    return drive ? QStringLiteral("drive:") + drive->MountPoint : QStringLiteral("entry:") + cbDrive->itemText(i);
  };
  std::vector<QString> before;
  for (int i = 0; i < cbDrive->count(); ++i) before.push_back(identity(i));
  const int chosen = cbDrive->currentIndex();
  BuildDriveBox(cbDrive, drives);
  std::vector<int> moved(before.size(), -1);
  for (int i = 0; i < cbDrive->count(); ++i) {
    const auto old = std::find(before.begin(), before.end(), identity(i));
    if (old != before.end()) moved[size_t(old - before.begin())] = i;
  }
  if (chosen >= 0 && size_t(chosen) < moved.size() && moved[size_t(chosen)] >= 0) {
    const QSignalBlocker quiet(cbDrive);
    cbDrive->setCurrentIndex(moved[size_t(chosen)]);
  }
  return moved;
}

// Pass a valid index: missing data converts to 0, which is also the value of an entry.
int DriveItemValue(const QComboBox* cbDrive, int index) { return cbDrive->itemData(index, Qt::UserRole).toInt(); }

std::optional<TDriveItem> DriveItemAt(const QComboBox* cbDrive, int index) {
  const QVariant item = cbDrive->itemData(index, DriveItemRole);
  // Entries that are not drives hold nothing in this role, which is how they are told apart.
  if (!item.canConvert<TDriveItem>()) return std::nullopt;
  return item.value<TDriveItem>();
}

int FolderItemIndex(const QComboBox* cbDrive) {
  for (int i = 0; i < cbDrive->count(); ++i)
    if (DriveItemValue(cbDrive, i) == DriveValueFolder) return i;
  return -1;
}

// Compares the strings exactly, so "/mnt/" does not find a drive mounted at "/mnt".
int DriveItemForPath(const QComboBox* cbDrive, const QString& path) {
  for (int i = 0; i < cbDrive->count(); ++i) {
    const std::optional<TDriveItem> drive = DriveItemAt(cbDrive, i);
    if (drive && drive->MountPoint == path) return i;
  }
  return -1;
}

}  // namespace tarvelo
