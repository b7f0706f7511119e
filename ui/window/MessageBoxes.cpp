/*
 * Shows a TMessage as a box and returns the button chosen, or the hook's answer without making a
 * box.
 */
#include "MessageBoxes.h"

namespace tarvelo {

QMessageBox::StandardButton ShowMessage(QWidget* owner, const TMessage& message, const TMessageHook& hook) {
  if (hook) return hook(message);
  QMessageBox box(message.Icon, QStringLiteral("Tarvelo"), message.Text, message.Buttons, owner);
  box.setDefaultButton(message.Default);
  // Escape answers No where there is such a button, otherwise the default.
  box.setEscapeButton(message.Buttons & QMessageBox::No ? QMessageBox::No : message.Default);
  if (!message.Details.isEmpty()) box.setDetailedText(message.Details);
  box.setWindowModality(Qt::WindowModal);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace tarvelo
