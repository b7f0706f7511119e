#pragma once
// A label that shows a text too long for it with its middle left out: text() stays whole, and
// the cut is made when painting, with the font the label really has then.
#include <QLabel>

namespace tarvelo {

class TElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarvelo
