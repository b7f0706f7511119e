#pragma once
// A panel whose background runs from one colour at the top to another at the bottom, with
// an optional raised inner bevel. Labels on it are transparent, so the gradient shows. On a
// dark palette, whose text is light, it runs from a lighter shade of the palette's window
// colour to that colour instead, so that the text stays readable.
#include <QColor>
#include <QWidget>

namespace tarvelo {

inline constexpr QRgb WindowColour = 0xFFDAE4EF;  // RGB(218, 228, 239)

class TGradientPanel : public QWidget {
  Q_OBJECT
public:
  explicit TGradientPanel(QColor top, QColor bottom, bool raisedBevel, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor Top, Bottom;
  bool RaisedBevel;
};

}  // namespace tarvelo
