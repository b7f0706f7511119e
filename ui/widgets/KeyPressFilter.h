#pragma once
// Hands a widget's key presses to a handler before the widget sees them; a handler that
// answers true keeps the key from the widget.
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <functional>

namespace tarvelo {

class TKeyPressFilter : public QObject {
public:
  TKeyPressFilter(QObject* watched, std::function<bool(QKeyEvent*)> handler)
      : QObject(watched), Handler(std::move(handler)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && Handler(static_cast<QKeyEvent*>(event))) return true;
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<bool(QKeyEvent*)> Handler;
};

}  // namespace tarvelo
