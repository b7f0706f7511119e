/*
 * Places indentation and arrows without QTreeView's help: its own indentation is 0 and its
 * branches are not drawn. The delegate paints the arrows and this view finds the clicks on them,
 * both through TreeRowPlace with the same level and keep, so a click counts where the arrow was
 * painted.
 */
#include "TreeView.h"

#include "RowPainting.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

namespace tarvelo {

namespace {

constexpr int KeptCharacters = 8;

}  // namespace

int TreeContentKeep(const QFontMetrics& metrics) {
  return 2 * CellTextMargin + 1 + PictureIndent + KeptCharacters * metrics.averageCharWidth();
}

int TreeContentOffset(int level, int columnWidth, int keep) {
  const int full = (std::max(level, 0) + 1) * TreeIndentStep;
  const int room = std::max(TreeIndentStep, columnWidth - keep);
  // Whole steps up to two thirds of the room, so that the shallow levels look as always.
  const int knee = std::max(TreeIndentStep, room * 2 / 3 / TreeIndentStep * TreeIndentStep);
  // If the step were 16 and the room 100, the knee would be 66 cut down to 64: levels 0 to 3 take
  // whole steps, deeper ones add DeepIndentStep each, and the room is the limit.
  if (full <= knee) return full;
  const int deeper = (full - knee) / TreeIndentStep;
  return std::min(room, knee + deeper * DeepIndentStep);
}

TTreeRowPlace TreeRowPlace(const QRect& cell, int level, int keep) {
  const int offset = TreeContentOffset(level, cell.width(), keep);
  TTreeRowPlace place;
  place.Arrow = QRect(cell.left() + offset - TreeIndentStep, cell.top(), TreeIndentStep, cell.height());
  place.Content = QRect(cell.left() + offset, cell.top(), cell.width() - offset, cell.height());
  return place;
}

TTreeView::TTreeView(QWidget* parent) : QTreeView(parent) { setIndentation(0); }

int TTreeView::LevelOf(const QModelIndex& index) {
  int level = 0;
  // The root comes out as 0, and a gone row as one below its folder, as the delegate draws it.
  for (QModelIndex i = index.parent(); i.isValid(); i = i.parent()) ++level;
  return level;
}

void TTreeView::drawBranches(QPainter*, const QRect&, const QModelIndex&) const {}

QModelIndex TTreeView::ArrowAt(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) return {};
  const QModelIndex row = index.siblingAtColumn(0);
  if (!model()->hasChildren(row)) return {};
  const QRect cell = visualRect(row);
  // In a column narrower than the arrow its place reaches past the cell, where a click belongs to
  // another column.
  if (!cell.contains(point)) return {};
  return TreeRowPlace(cell, LevelOf(row), TreeContentKeep(fontMetrics())).Arrow.contains(point) ? row : QModelIndex();
}

void TTreeView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex row = event->button() == Qt::LeftButton ? ArrowAt(event->position().toPoint()) : QModelIndex();
  // A press on an arrow does not reach the base class, so it toggles the row without selecting it.
  if (!row.isValid()) return QTreeView::mousePressEvent(event);
  setExpanded(row, !isExpanded(row));
  event->accept();
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A quick second click on the arrow toggles the row again, as the first one did.
  if (event->button() == Qt::LeftButton && ArrowAt(event->position().toPoint()).isValid())
    return mousePressEvent(event);
  QTreeView::mouseDoubleClickEvent(event);
}

}  // namespace tarvelo
