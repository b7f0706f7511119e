/*
 * Carries the text of a failure from a command or an event handler to the user. RunCommand and
 * notify both end in ShowCommandError, which puts the message off to the event loop; PresentNow
 * then gives it to the presenter set, or else to a message box.
 */
#include "ErrorReporting.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace tarvelo {

namespace {

TErrorPresenter& Presenter() {
  static TErrorPresenter presenter;
  return presenter;
}

void PresentNow(QWidget* owner, const QString& message) {
  if (Presenter()) {
    Presenter()(owner, message);
    return;
  }
  // A message that comes while the box is open is dropped, not kept for later.
  static bool showing = false;
  if (showing) return;  // one box at a time; its own event loop must not stack more
  showing = true;
  QMessageBox::warning(owner, QStringLiteral("Tarvelo"), message);
  showing = false;
}

}  // namespace

void SetErrorPresenter(TErrorPresenter presenter) { Presenter() = std::move(presenter); }

void ShowCommandError(QWidget* owner, const QString& message) {
  // The owner may be deleted before the timer fires; guard is then null and the box opens without
  // a parent.
  QPointer<QWidget> guard(owner);
  QTimer::singleShot(0, qApp, [guard, message] { PresentNow(guard, message); });
}

void ConnectCommand(QAction* action, QObject* context, QWidget* owner, std::function<void()> handler) {
  QObject::connect(action, &QAction::triggered, context,
                   [owner, handler = std::move(handler)] { RunCommand(owner, handler); });
}

QString MessageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("An unknown error occurred.");
  }
}

bool TTarveloApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // Kept until the program ends, and compared by text alone.
    static QSet<QString> shown;
    const QString message = MessageOf(std::current_exception());
    if (!shown.contains(message)) {
      shown.insert(message);
      ShowCommandError(activeWindow(), message);
    }
    return false;
  }
}

}  // namespace tarvelo
