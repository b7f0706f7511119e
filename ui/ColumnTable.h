#pragma once
// The columns of both views, by index: caption, initial width (pixels at 96 dpi), alignment
// and initial display position.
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
};

inline constexpr int SizeColumn = 2;  // both views start sorted by size, largest first

inline constexpr std::array<TColumnDef, 8> TreeColumns{{
    {"Folder", 330, Qt::AlignLeft, 0},
    {"Percent of Parent", 110, Qt::AlignRight, 1},
    {"Size", 100, Qt::AlignRight, 2},
    {"Files", 70, Qt::AlignRight, 4},
    {"Modified", 140, Qt::AlignLeft, 6},
    {"Attributes", 60, Qt::AlignLeft, 7},
    {"Folders", 70, Qt::AlignRight, 5},
    {"Items", 70, Qt::AlignRight, 3},
}};

inline constexpr std::array<TColumnDef, 5> FileColumns{{
    {"File Name", 530, Qt::AlignLeft, 0},
    {"Percent of Drive", 110, Qt::AlignRight, 1},
    {"Size", 100, Qt::AlignRight, 2},
    {"Modified", 140, Qt::AlignLeft, 3},
    {"Attributes", 60, Qt::AlignLeft, 4},
}};

// What both views' models answer from their column table: each cell's alignment, and the
// header's captions and alignments.
inline QVariant ColumnCellData(std::span<const TColumnDef> columns, int column, int role) {
  if (role == Qt::TextAlignmentRole && column >= 0 && column < int(columns.size()))
    return QVariant::fromValue(columns[column].Alignment | Qt::AlignVCenter);
  return {};
}

inline QVariant ColumnHeaderData(std::span<const TColumnDef> columns, int section,
                                 Qt::Orientation orientation, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= int(columns.size())) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(columns[section].Text);
  return ColumnCellData(columns, section, role);
}

}  // namespace tarvelo
