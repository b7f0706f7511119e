/*
 * Places two child widgets side by side without a QLayout: a resize, or a layout request from
 * either child, runs Arrange, which gets the right child's width from the callbacks and leaves the
 * left one the rest.
 */
#include "TopPanel.h"

#include <QEvent>
#include <algorithm>

namespace tarvelo {

TTopPanel::TTopPanel(QWidget* left, QWidget* right, std::function<int(int)> fitRight,
                     std::function<int()> smallestRight, QWidget* parent)
    : QWidget(parent),
      Left(left),
      Right(right),
      FitRight(std::move(fitRight)),
      SmallestRight(std::move(smallestRight)) {
  Left->setParent(this);
  Right->setParent(this);
  // Texts that change (a longer mount point, a larger figure) ask for a new arrangement.
  Left->installEventFilter(this);
  Right->installEventFilter(this);
}

QSize TTopPanel::sizeHint() const {
  return {Left->sizeHint().width() + Right->sizeHint().width(), std::max(Left->sizeHint().height(), height())};
}

QSize TTopPanel::minimumSizeHint() const { return {Left->minimumSizeHint().width(), minimumHeight()}; }

void TTopPanel::resizeEvent(QResizeEvent*) { Arrange(); }

bool TTopPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && (watched == Left || watched == Right)) Arrange();
  return QWidget::eventFilter(watched, event);
}

void TTopPanel::Arrange() {
  // Fitting or moving the children may lead back here; the flag ends such a nested call.
  if (Arranging) return;
  Arranging = true;
  int room = width() - Left->sizeHint().width();
  // The left child gives up width down to its minimum hint: at width 1000, hints 700 and 500 and a
  // smallest right of 350, room rises from 300 to min(350, 500) = 350.
  if (room < SmallestRight()) room = std::min(SmallestRight(), width() - Left->minimumSizeHint().width());
  const int rightWidth = FitRight(std::max(0, room));
  Left->setGeometry(0, 0, width() - rightWidth, height());
  Right->setGeometry(width() - rightWidth, 0, rightWidth, height());
  Arranging = false;
  updateGeometry();
}

}  // namespace tarvelo
