/*
 * Paints the gradient and the optional bevel afresh from the current palette and height, so a
 * palette change needs no stored colours updated.
 */
#include "GradientPanel.h"

#include "TextContrast.h"

#include <QLinearGradient>
#include <QPainter>

namespace tarvelo {

TGradientPanel::TGradientPanel(QColor top, QColor bottom, bool raisedBevel, QWidget* parent)
    : QWidget(parent), Top(top), Bottom(bottom), RaisedBevel(raisedBevel) {
  // Qt then skips erasing the background, which requires paintEvent to fill the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGradientPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  const bool dark = IsDarkPalette(palette());
  const QColor window = palette().color(QPalette::Window);
  gradient.setColorAt(0, dark ? window.lighter(125) : Top);
  gradient.setColorAt(1, dark ? window : Bottom);
  painter.fillRect(rect(), gradient);
  if (!RaisedBevel) return;
  // In a panel 100 pixels wide the right line falls in column 98, one inside the edge.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  painter.setPen(dark ? palette().color(QPalette::Light) : QColor(Qt::white));
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  // Drawn last, so the shared corners take the darker colour.
  painter.setPen(dark ? palette().color(QPalette::Dark) : QColor(160, 160, 160));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace tarvelo
