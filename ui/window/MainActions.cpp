/*
 * Makes the window's actions from a table and tells which display unit is chosen. The constructor
 * walks Defs and a list of member addresses side by side, and MakeAction turns each row into an
 * action that TMainActions owns. The display rows also join DisplayGroup. DisplayUnit reads the
 * checked states directly, so there is no second copy of the choice to keep in step.
 */
#include "MainActions.h"

#include <array>

namespace tarvelo {

namespace {

struct TActionDef {
  const char* Name;
  const char* Caption;
  const char* Category;
  const char* Shortcut;  // portable text of QKeySequence; "Return" also answers the keypad Enter
  bool AutoCheck;
  int GroupIndex;  // 0: no group; the members of a group exclude each other
  bool Checked;
  bool Enabled;
};

// The rows must stand in the order of targets in the constructor. Only the number of rows is
// checked there, so a new action needs its row and its address at the same place in both lists.
constexpr std::array<TActionDef, 18> Defs{{
    {"actCopyPath", "Copy Path", "", "Ctrl+C", false, 0, false, false},
    {"actExplorerHere", "Explore Folder", "", "Ctrl+E", false, 0, false, false},
    {"actCommandPromptHere", "Terminal Here", "", "Ctrl+P", false, 0, false, false},
    {"actOpen", "Open file or folder", "", "Return", false, 0, false, true},
    {"actDeleteRecycle", "Delete (to Trash)", "", "Del", false, 0, false, false},
    {"actDeleteNoRecycle", "Delete (No undelete possible)", "", "Shift+Del", false, 0, false, false},
    {"actProperties", "Properties", "", "", false, 0, false, true},
    {"actScan", "Scan", "", "F5", false, 0, false, true},
    {"actDisplayBytes", "Display Byte values", "Options", "", true, 1, false, true},
    {"actDisplayKB", "Display KB values", "Options", "", true, 1, false, true},
    {"actDisplayMB", "Display MB values", "Options", "", true, 1, false, true},
    {"actDisplayGB", "Display GB values", "Options", "", true, 1, false, true},
    {"actDisplayDynamic", "Display Dynamic values", "Options", "", true, 1, true, true},
    // Off until the user turns them on: no password prompt at every start, no files written
    // into the user's data folder unasked.
    {"actWindowsContextMenu", "File manager context menu", "Options", "", true, 0, false, true},
    {"actRunAsAdmin", "Always Run as Administrator", "Options", "", true, 0, false, true},
    {"actRestartAsAdmin", "Restart as Administrator", "", "", false, 0, false, true},
    {"actShowTreemap", "Show Treemap", "Options", "F9", true, 0, false, true},
    {"actShowFreeSpace", "Show Free Space in Treemap", "Options", "", true, 0, true, true},
}};

QAction* MakeAction(const TActionDef& def, QObject* parent, QActionGroup* group) {
  auto* action = new QAction(QString::fromLatin1(def.Caption), parent);
  action->setObjectName(QString::fromLatin1(def.Name));
  action->setProperty("category", QString::fromLatin1(def.Category));
  // An empty text gives an empty key sequence, which means no shortcut.
  const QKeySequence shortcut(QString::fromLatin1(def.Shortcut));
  if (shortcut == QKeySequence(Qt::Key_Return)) action->setShortcuts({shortcut, QKeySequence(Qt::Key_Enter)});
  else action->setShortcut(shortcut);
  action->setCheckable(def.AutoCheck);
  action->setChecked(def.Checked);
  action->setEnabled(def.Enabled);
  // Joined after the checked state is set, so the group takes the action already checked as its
  // current one. Any GroupIndex other than 0 leads to the one group passed in.
  if (def.GroupIndex != 0) group->addAction(action);
  return action;
}

}  // namespace

TMainActions::TMainActions(QObject* parent) : QObject(parent), DisplayGroup(new QActionGroup(this)) {
  DisplayGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  // Addresses of the members, so that the loop can fill them by position.
  QAction** targets[] = {&actCopyPath,       &actExplorerHere,       &actCommandPromptHere, &actOpen,
                         &actDeleteRecycle,  &actDeleteNoRecycle,    &actProperties,        &actScan,
                         &actDisplayBytes,   &actDisplayKB,          &actDisplayMB,         &actDisplayGB,
                         &actDisplayDynamic, &actWindowsContextMenu, &actRunAsAdmin,        &actRestartAsAdmin,
                         &actShowTreemap,    &actShowFreeSpace};
  static_assert(std::size(targets) == Defs.size());
  for (size_t i = 0; i < Defs.size(); ++i) {
    *targets[i] = MakeAction(Defs[i], this, DisplayGroup);
    // Keeps the order of the table, which is what All returns.
    Actions.append(*targets[i]);
  }
}

QList<QAction*> TMainActions::DisplayActions() const { return DisplayGroup->actions(); }

// The group lets only one display action be checked, so the order of the tests does not affect the
// result. At the start it is Dynamic, the one display row marked as checked in Defs.
TDisplayUnit TMainActions::DisplayUnit() const {
  if (actDisplayDynamic->isChecked()) return TDisplayUnit::Dynamic;
  if (actDisplayGB->isChecked()) return TDisplayUnit::GB;
  if (actDisplayMB->isChecked()) return TDisplayUnit::MB;
  if (actDisplayKB->isChecked()) return TDisplayUnit::KB;
  return TDisplayUnit::Bytes;
}

}  // namespace tarvelo
