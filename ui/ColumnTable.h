#pragma once
// The columns of both views, by index: caption, initial width (pixels at 96 dpi), alignment
// and initial display position.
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

}  // namespace tarvelo
