#pragma once
// The items an action works on, their context menu (the program's own commands on top, then
// Open, Move to Trash, Delete Permanently and Properties), their properties dialog, and their
// deletion with our own confirmation, progress and report. The deletion itself runs on a
// worker thread that never touches the file table (system/DeleteItems.h).
#include "DeleteItems.h"
#include "MessageBoxes.h"

#include <QAction>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace tarvelo {

class TFileEntry;
class TNTFS_FILES;

// One collected item: its full path, the tree node it came from (for each file of a selected
// file group, the group's node; none for a row of the file list) and its own entry (for a file
// of a group, the file's).
struct TSelectedItem {
  std::u16string Path;
  uint32_t Node;
  TFileEntry* Entry;
};
using TSelectedItems = std::vector<TSelectedItem>;

// The program's own commands put on top of the next menu, and the one picked from the last.
struct TExtraMenuItem {
  QString Caption;
  int CommandId;
  bool Enabled = true;  // shown greyed when its action is disabled
};
extern std::vector<TExtraMenuItem> ExtraMenuItems;
extern int ExtraCommandId;

// The window's actions behind the menu's usual entries (disabled with them).
struct TItemMenuActions {
  QAction* Open;
  QAction* DeleteRecycle;
  QAction* DeleteNoRecycle;
  QAction* Properties;
};

// What the dialogs need of the window.
struct TItemDialogs {
  QWidget* Owner = nullptr;
  TMessageHook MessageHook;                                     // answers message boxes in tests
  std::function<QString(uint64_t bytes)> SizeText;              // in the chosen display unit
  const TNTFS_FILES* Engine = nullptr;                          // of the items' entries
  std::function<void(const std::string& path)> BeforeDeleting;  // on the worker (tests)
};

// The names of the items (a root by its full path) and the folder of the last one.
void GetShellItemNames(const TSelectedItems& items, const TNTFS_FILES& engine, QStringList& names, QString& folder);

enum class TItemsMenuMode { Menu, Properties };

// Menu mode: the menu at screenPoint; true when it closed without a pick or a usual entry ran,
// false when nothing could be shown or an extra command was picked (its id in ExtraCommandId).
// Properties mode: the properties dialog of the items; false when there are none.
bool ItemsContextMenu(const TSelectedItems& items, const TItemDialogs& dialogs, const TItemMenuActions& actions,
                      const QPoint& screenPoint, TItemsMenuMode mode);
bool ShowContextMenu(const TSelectedItems& items, const TItemDialogs& dialogs, const TItemMenuActions& actions,
                     const QPoint& screenPoint);
void ShowPropertiesSheet(const TSelectedItems& items, const TItemDialogs& dialogs);

// What a deletion did, one outcome per item (none for the items after a cancel).
struct TDeleteReport {
  std::vector<TDeleteOutcome> Outcomes;
  bool Confirmed = false;
};

// Deletes the items (absolute paths below root.Path) to the trash or for good. Confirm asks first
// (default No); Silent shows no progress and no report (then the work runs on the calling
// thread). What has no trash is offered for deleting for good.
TDeleteReport DeleteFiles(const TSelectedItems& items, const TScannedRoot& root, bool recycle, bool confirm,
                          bool silent, const TItemDialogs& dialogs);

// The texts of the confirmations, for a table of items.
QString DeleteQuestion(const TSelectedItems& items, bool recycle);
QString DeleteContentsText(const TSelectedItems& items, const std::function<QString(uint64_t)>& sizeText);

}  // namespace tarvelo
