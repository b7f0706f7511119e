/*
 * Gives a tree view its header behaviour, column widths and order, selection mode and selection
 * colours. ConfigureView sizes the columns and collects their wanted positions, which
 * ApplyColumnPositions turns into header moves.
 */
#include "ViewSetup.h"

#include <QHeaderView>
#include <algorithm>
#include <numeric>
#include <vector>

namespace tarvelo {

void ApplyColumnPositions(QTreeView* view, std::span<const int> positionByIndex) {
  // Walk the columns in the order of their wanted positions and put each at the next slot;
  // the result is the wanted order even when two columns claim the same position.
  std::vector<int> order(positionByIndex.size());
  std::iota(order.begin(), order.end(), 0);
  // Positions {2, 0, 1} give the order {1, 2, 0}; stability leaves columns with equal positions in
  // index order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return positionByIndex[a] < positionByIndex[b]; });
  QHeaderView* header = view->header();
  // Slots fill from the left, so each move takes a section from this slot or further right and
  // leaves the finished ones in place. The visual index is looked up each time because earlier
  // moves shift it.
  for (int slot = 0; slot < int(order.size()); ++slot)
    header->moveSection(header->visualIndex(order[slot]), slot);
}

void ConfigureView(QTreeView* view, std::span<const TColumnDef> columns) {
  QHeaderView* header = view->header();
  header->setVisible(true);
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(SizeColumn, Qt::DescendingOrder);
  std::vector<int> positions;
  for (int i = 0; i < int(columns.size()); ++i) {
    header->resizeSection(i, columns[i].Width);
    positions.push_back(columns[i].Position);
  }
  ApplyColumnPositions(view, positions);

  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Lets the view measure one row and use its height for all, which matters with very many nodes.
  view->setUniformRowHeights(true);
  view->setAllColumnsShowFocus(true);
  view->setRootIsDecorated(true);
  QPalette palette = view->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, QColor::fromRgb(SelectionColour));
    // Selected text keeps the normal text colour of its group.
    palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
  }
  view->setPalette(palette);
}

}  // namespace tarvelo
