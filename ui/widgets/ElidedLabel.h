#pragma once
// A label for texts that may be too long for it: the part given up (the middle, or the end) is
// cut when painting, with the font the label really has then, and the whole text shows as its
// tooltip while it is cut. text() stays whole. In a layout it asks for its whole text and gives
// way down to a few characters.
#include <QLabel>

namespace tarvelo {

class TElidedLabel : public QLabel {
public:
  TElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent);
  bool IsElided() const;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

private:
  Qt::TextElideMode Mode;
};

}  // namespace tarvelo
