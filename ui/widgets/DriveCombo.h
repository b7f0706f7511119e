#pragma once
// The drive box: one entry per drive (its icon from the theme), then "<Select Directory...>"
// (value 2) and "<MFT file>" (value 0). Each entry's DriveItemValue sits in Qt::UserRole and
// drive entries also carry their TDriveItem.
#include "DriveList.h"

#include <QComboBox>
#include <optional>

Q_DECLARE_METATYPE(tarvelo::TDriveItem)

namespace tarvelo {

inline constexpr int DriveItemRole = Qt::UserRole + 1;

// Replaces the entries; selects the first drive (nothing when there is none).
void FillDriveCombo(QComboBox* cbDrive, const std::vector<TDriveItem>& drives);
void BuildDriveBox(QComboBox* cbDrive, const std::vector<TDriveItem>& drives);
// Builds the box again for drives that changed since (mounted, unmounted), keeping the chosen
// entry: a drive by its mount point, "<Select Directory...>" and "<MFT file>" as they are; the
// first drive when the chosen one is gone. Returns where each entry went, by its old index
// (-1: gone).
std::vector<int> RefillDriveBox(QComboBox* cbDrive, const std::vector<TDriveItem>& drives);
int DriveItemValue(const QComboBox* cbDrive, int index);
std::optional<TDriveItem> DriveItemAt(const QComboBox* cbDrive, int index);
// The "<Select Directory...>" item; -1 when there is none.
int FolderItemIndex(const QComboBox* cbDrive);
// The drive item whose mount point is path (clean and absolute); -1 when there is none.
int DriveItemForPath(const QComboBox* cbDrive, const QString& path);

}  // namespace tarvelo
