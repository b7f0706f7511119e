#include "ShortcutFilter.h"

#include <QKeyEvent>

namespace tarvelo {

TSearchShortcutFilter::TSearchShortcutFilter(QLineEdit* edit, QList<QAction*> actions) : QObject(edit) {
  for (QAction* a : actions) Actions.append(a);
  edit->installEventFilter(this);
}

bool TSearchShortcutFilter::IsShortCut(const QKeyEvent* key) const {
  if (key->key() == Qt::Key_Delete) return false;  // with any modifier
  const QKeySequence pressed(key->keyCombination());
  for (const QPointer<QAction>& a : Actions)
    if (a && a->isEnabled())
      for (const QKeySequence& s : a->shortcuts())
        if (s.matches(pressed) == QKeySequence::ExactMatch) return true;
  return false;
}

bool TSearchShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (IsShortCut(key)) {
    key->ignore();  // the shortcut runs, not the edit's own use of the key
    return true;
  }
  if (key->key() == Qt::Key_Delete) {
    key->accept();  // the edit gets the key, whatever shortcut it would be elsewhere
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarvelo
