#pragma once
// The window's message boxes (questions, errors, reports), owned by the window and modal to
// it. Tests answer them through a hook instead of a person.
#include <QMessageBox>
#include <functional>

namespace tarvelo {

struct TMessage {
  QMessageBox::Icon Icon = QMessageBox::Information;
  QString Text = {};
  QString Details = {};  // behind the box's "Show Details..." button
  QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
  QMessageBox::StandardButton Default = QMessageBox::Ok;
};

// Answers a message in place of the box; empty: the box is shown.
using TMessageHook = std::function<QMessageBox::StandardButton(const TMessage& message)>;

QMessageBox::StandardButton ShowMessage(QWidget* owner, const TMessage& message, const TMessageHook& hook);

}  // namespace tarvelo
