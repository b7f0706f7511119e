#pragma once
// panTop: the scan panel on the left and the product panel on the right. The scan panel always
// gets the width its controls need, then the product panel the width of its smallest form,
// then the scan panel the width that shows its texts whole (a long path); the product panel
// shows what fits of itself in the rest, and any width beyond both goes to the scan panel.
#include <QWidget>
#include <functional>

namespace tarvelo {

class TTopPanel : public QWidget {
public:
  // fitRight: shows what fits of the right panel in the width given and returns its width;
  // smallestRight: the width of its smallest form.
  TTopPanel(QWidget* left, QWidget* right, std::function<int(int width)> fitRight, std::function<int()> smallestRight,
            QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Arrange();

  QWidget* Left;
  QWidget* Right;
  std::function<int(int)> FitRight;
  std::function<int()> SmallestRight;
  bool Arranging = false;
};

}  // namespace tarvelo
