#pragma once
// The actions on the selected items of either view: open, explore, terminal, copy path, delete
// to the trash or for good, properties, and the right-click menu that offers them; what a
// deletion removed is marked through the live updates, which take it out of the totals.
#include "FilesModel.h"
#include "ItemContextMenu.h"
#include "ItemSelection.h"
#include "Launch.h"
#include "LiveController.h"
#include "MainActions.h"
#include "MessageBoxes.h"
#include "ScanResults.h"
#include "TreeModel.h"

#include <QTreeView>
#include <functional>
#include <string>

namespace tarvelo {

// Called on a deletion's thread before each item (tests), and once its work on the disk is done,
// before the views take it in (timing).
struct TDeletionHooks {
  std::function<void(const std::string& path)> BeforeDeleting;
  std::function<void()> DeletionDone;
};

// The window's parts that the item actions take their items from and answer in.
struct TItemActionsWindow {
  QWidget* Window = nullptr;  // owns the dialogs, menus and messages
  TMainActions* Actions = nullptr;
  QTreeView* vst = nullptr;
  QTreeView* vstFiles = nullptr;
  TTreeModel* TreeModel = nullptr;
  TFilesModel* FilesModel = nullptr;
  const TItemSelection* Selection = nullptr;  // its view's selection counts; none on the About page
  std::function<QString(uint64_t bytes)> SizeText;
  std::function<QString()> TerminalSetting;  // a terminal the settings file names, or empty
  TMessageHook MessageHook;
  // "Statistics of this folder" of the item menu; none: the menu does not offer it.
  std::function<void(const TFileEntry* folder)> FolderStatistics;
};

class TItemActionsController : public QObject {
  Q_OBJECT
public:
  TItemActionsController(TItemActionsWindow window, const TScanResults& results, TLiveController& live,
                         TDeletionHooks hooks);
  ~TItemActionsController() override;

  // The items of the selection in the shown view: FolderMode gives their folders, runs of the
  // same one collapsed; SkipNested leaves out what lies in a selected folder.
  TSelectedItems GetSelectedItems(bool folderMode, bool skipNested) const;
  void DeleteSelected(bool recycle);
  // A scan's results are shown: the actions they allow are enabled.
  void ResultsShown();

  void actOpenExecute();
  void actExplorerHereExecute();
  void actCommandPromptHereExecute();
  void actCopyPathExecute();
  void actDeleteRecycleExecute();
  void actDeleteNoRecycleExecute();
  void actPropertiesExecute();
  void vstGetPopupMenu(QAbstractItemView* view, QPoint point, bool keyboard);
  void vstFilesGetPopupMenu(QAbstractItemView* view, QPoint point, bool keyboard);
  // The item menu at a point of the screen for the items of the shared selection's view (a
  // view that shows them otherwise, as the treemap, selects them there first).
  void ShowSelectionMenu(const QPoint& screen);

private:
  // Open, Explore, Terminal, Delete and Properties only for results whose paths are on this
  // machine.
  void UpdateItemActions();
  TItemDialogs ItemDialogs() const;
  // The view whose selected rows the actions take: the one the shared selection follows.
  const QAbstractItemView* SelectionView() const;
  QMessageBox::StandardButton Ask(const TMessage& message) const;
  bool ConfirmManyStarts(size_t count, const QString& tail);
  void StartForItem(const TLaunch& launch, const std::u16string& path);
  // Marks what of a partly deleted folder is gone from the disk; true when it marked any.
  bool MarkVanished(uint32_t node);
  void ShowItemContextMenu(QAbstractItemView* view, const QPoint& point);

  TItemActionsWindow W;
  const TScanResults& Results;
  TLiveController& Live;
  TDeletionHooks Hooks;
};

}  // namespace tarvelo
