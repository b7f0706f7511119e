#pragma once
// Failures of the user's commands reach the user. A command's error is shown in a message
// box once the current event is done (so never in the middle of painting); an exception
// that escapes any event handler is caught by the application and shown the same way, each
// distinct message once, so that a fault while painting cannot flood the screen with boxes.
#include <QAction>
#include <QApplication>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

namespace tarvelo {

using TErrorPresenter = std::function<void(QWidget* owner, const QString& message)>;
// Replaces the message box (tests record the messages instead); an empty one restores it.
void SetErrorPresenter(TErrorPresenter presenter);
void ShowCommandError(QWidget* owner, const QString& message);
QString MessageOf(std::exception_ptr error);

// Runs a user command and shows whatever it throws.
template <class F>
void RunCommand(QWidget* owner, F&& command) {
  try {
    command();
  } catch (...) {
    ShowCommandError(owner, MessageOf(std::current_exception()));
  }
}

// Runs handler as a user command of owner's at every trigger of action, for as long as context
// lives.
void ConnectCommand(QAction* action, QObject* context, QWidget* owner, std::function<void()> handler);

class TTarveloApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tarvelo
