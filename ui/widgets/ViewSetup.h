#pragma once
// Settings shared by both views: resizable and movable columns at their initial widths and
// positions, the name column taking the width the others leave, the sort indicator on "Size"
// (descending), full-row multiple selection in grey.
#include "ColumnTable.h"

#include <QTreeView>

namespace tarvelo {

inline constexpr QRgb SelectionColour = 0xFFC8C8C8;  // RGB(200, 200, 200)

void ConfigureView(QTreeView* view, std::span<const TColumnDef> columns);
// Keeps column (the name column) at least as wide as the view's width less the other columns:
// wider when the user or the settings made it so, never narrower. Lives as long as the view.
void FillWithColumn(QTreeView* view, int column);
// Puts the columns (by index) into the display order that their wanted positions give.
void ApplyColumnPositions(QTreeView* view, std::span<const int> positionByIndex);

}  // namespace tarvelo
