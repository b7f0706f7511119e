/*
 * Paints a vertical two-colour gradient over the whole widget and, if asked, light and dark edge
 * lines on top.
 */
#include "GradientPanel.h"

#include <QLinearGradient>
#include <QPainter>

namespace tarvelo {

TGradientPanel::TGradientPanel(QColor top, QColor bottom, bool raisedBevel, QWidget* parent)
    : QWidget(parent), Top(top), Bottom(bottom), RaisedBevel(raisedBevel) {
  // Qt skips erasing the background, so paintEvent has to fill the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGradientPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, Top);
  gradient.setColorAt(1, Bottom);
  painter.fillRect(rect(), gradient);
  if (!RaisedBevel) return;
  const QRect r = rect().adjusted(0, 0, -1, -1);
  painter.setPen(Qt::white);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  // Drawn after the white lines, so the two shared corners end up grey.
  painter.setPen(QColor(160, 160, 160));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace tarvelo
