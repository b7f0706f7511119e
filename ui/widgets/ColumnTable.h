#pragma once
// The columns of both views, by index: caption, initial width (pixels at 96 dpi), alignment,
// initial display position, and the direction of the first sort by the column (a second click
// on its header reverses it).
#include <QString>
#include <QVariant>
#include <Qt>
#include <array>
#include <span>

namespace tarvelo {

struct TColumnDef {
  const char* Text;
  int Width;
  Qt::Alignment Alignment;
  int Position;
  Qt::SortOrder FirstOrder;
};

inline constexpr int SizeColumn = 2;  // both views start sorted by size, largest first

// The Change column of both views is last by index and by place, so that the settings of the
// others keep their keys and places; it is shown only while comparing, and then beside Size.
inline constexpr int TreeChangeColumn = 8, FileChangeColumn = 5;
// Size on Disk comes after Change by index, for the same reason; shown where the results have
// sizes on disk.
inline constexpr int TreeDiskColumn = 9, FileDiskColumn = 6;

inline constexpr std::array<TColumnDef, 10> TreeColumns{{
    {"Folder", 330, Qt::AlignLeft, 0, Qt::AscendingOrder},
    {"Percent of Parent", 110, Qt::AlignRight, 1, Qt::DescendingOrder},
    {"Size", 100, Qt::AlignRight, 2, Qt::DescendingOrder},
    {"Files", 70, Qt::AlignRight, 4, Qt::DescendingOrder},
    {"Modified", 140, Qt::AlignLeft, 6, Qt::DescendingOrder},
    {"Attributes", 60, Qt::AlignLeft, 7, Qt::AscendingOrder},
    {"Folders", 70, Qt::AlignRight, 5, Qt::DescendingOrder},
    {"Items", 70, Qt::AlignRight, 3, Qt::DescendingOrder},
    {"Change", 100, Qt::AlignRight, 8, Qt::DescendingOrder},
    {"Size on Disk", 100, Qt::AlignRight, 9, Qt::DescendingOrder},
}};

// The file view's columns by index.
inline constexpr int FileNameColumn = 0, FilePercentColumn = 1, FileModifiedColumn = 3, FileAttributesColumn = 4;

inline constexpr std::array<TColumnDef, 7> FileColumns{{
    {"File Name", 530, Qt::AlignLeft, 0, Qt::AscendingOrder},
    {"Percent of Drive", 110, Qt::AlignRight, 1, Qt::DescendingOrder},
    {"Size", 100, Qt::AlignRight, 2, Qt::DescendingOrder},
    {"Modified", 140, Qt::AlignLeft, 3, Qt::DescendingOrder},
    {"Attributes", 60, Qt::AlignLeft, 4, Qt::AscendingOrder},
    {"Change", 100, Qt::AlignRight, 5, Qt::DescendingOrder},
    {"Size on Disk", 100, Qt::AlignRight, 6, Qt::DescendingOrder},
}};

// What both views' models answer from their column table: each cell's alignment, and the
// header's captions, alignments and first sort directions.
inline QVariant ColumnCellData(std::span<const TColumnDef> columns, int column, int role) {
  if (role == Qt::TextAlignmentRole && column >= 0 && column < int(columns.size()))
    return QVariant::fromValue(columns[column].Alignment | Qt::AlignVCenter);
  return {};
}

inline QVariant ColumnHeaderData(std::span<const TColumnDef> columns, int section, Qt::Orientation orientation,
                                 int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= int(columns.size())) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(columns[section].Text);
  if (role == Qt::InitialSortOrderRole) return int(columns[section].FirstOrder);
  return ColumnCellData(columns, section, role);
}

}  // namespace tarvelo
