#pragma once
// Keeps Del and Shift+Del in the search box: there they edit the text instead of deleting
// files. Every other key that is an enabled action's shortcut keeps working as that action
// (Enter opens, F5 scans, Ctrl+C copies paths), even where the edit would take it.
#include <QAction>
#include <QLineEdit>
#include <QList>
#include <QPointer>

namespace tarvelo {

class TSearchShortcutFilter : public QObject {
  Q_OBJECT
public:
  TSearchShortcutFilter(QLineEdit* edit, QList<QAction*> actions);
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Whether the key goes to the shortcut search rather than to the edit.
  bool IsShortCut(const QKeyEvent* key) const;
  QList<QPointer<QAction>> Actions;
};

}  // namespace tarvelo
