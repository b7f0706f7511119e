/*
 * Overrides painting, the minimum width and the tooltip of a QLabel. IsElided works from the
 * current font and width at each call, so no cached state has to follow a resize or a font change.
 */
#include "ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace tarvelo {

TElidedLabel::TElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(text, parent), Mode(mode) {}

bool TElidedLabel::IsElided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

// Takes the smaller width, so a text shorter than the sample does not ask for more than it needs.
QSize TElidedLabel::minimumSizeHint() const {
  const QSize whole = QLabel::minimumSizeHint();
  const int few = fontMetrics().horizontalAdvance(QStringLiteral("[/\u2026]")) + contentsMargins().left() +
                  contentsMargins().right();
  return {std::min(whole.width(), few), whole.height()};
}

void TElidedLabel::paintEvent(QPaintEvent* event) {
  if (!IsElided()) return QLabel::paintEvent(event);
  const QRect area = contentsRect();
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Mode, area.width()));
}

bool TElidedLabel::event(QEvent* event) {
  // A tooltip set on the label takes precedence over the automatic one.
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && IsElided()) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    return true;
  }
  return QLabel::event(event);
}

}  // namespace tarvelo
