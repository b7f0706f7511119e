#pragma once
// A label that works as a web link: hand cursor, underlined while the mouse is over it,
// clicked() on a left click. Clickable pictures use it too.
#include <QLabel>

namespace tarvelo {

class TLinkLabel : public QLabel {
  Q_OBJECT
public:
  explicit TLinkLabel(const QString& text = {}, QWidget* parent = nullptr);

signals:
  void clicked();

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void SetUnderline(bool on);
};

}  // namespace tarvelo
