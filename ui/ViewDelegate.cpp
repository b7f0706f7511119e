/*
 * Paints a cell as the standard Qt delegate does, then draws a line down its right edge, last so
 * that nothing covers it.
 */
#include "ViewDelegate.h"

#include <QPainter>

namespace tarvelo {

void TViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  painter->save();
  painter->setPen(option.palette.color(QPalette::Midlight));
  painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
  painter->restore();
}

}  // namespace tarvelo
