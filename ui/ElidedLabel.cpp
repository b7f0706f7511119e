/*
 * Takes over the label's painting only while the text is wider than its contents area.
 */
#include "ElidedLabel.h"

#include <QPainter>

namespace tarvelo {

void TElidedLabel::paintEvent(QPaintEvent* event) {
  const QRect area = contentsRect();
  // Text exactly as wide as the area still counts as fitting.
  if (fontMetrics().horizontalAdvance(text()) <= area.width()) return QLabel::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

}  // namespace tarvelo
