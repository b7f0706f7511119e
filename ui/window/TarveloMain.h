#pragma once
// The main window and what start-up hands to it.
#include "AboutPage.h"
#include "CompareController.h"
#include "CmdLine.h"
#include "DriveList.h"
#include "FileAssociationDetails.h"
#include "FileViewController.h"
#include "ItemActionsController.h"
#include "ItemSelection.h"
#include "LiveController.h"
#include "MainActions.h"
#include "MainMenu.h"
#include "MessageBoxes.h"
#include "ProductPanel.h"
#include "ScanChoices.h"
#include "SizeChoices.h"
#include "ScanController.h"
#include "ScanPanel.h"
#include "SearchPanel.h"
#include "SettingsController.h"
#include "SnapshotCommands.h"
#include "TreemapController.h"
#include "TypesController.h"
#include "WarningPanel.h"

#include <QMainWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

namespace tarvelo {

// What start-up hands to the window.
struct TStartupContext {
  TCmdLine CmdLine;
  QString IniFileName;
  std::vector<TDriveItem> Drives;
  std::function<std::vector<TDriveItem>()> ReadDrives;  // set: the drive box follows the mount table
  // The administrator test (argument: whether the relaunch switch is trusted).
  std::function<bool(bool)> IsRunningAsAdmin;
  QString StartupNote;  // shown in the status line, e.g. why no elevated relaunch happened

  // What the scan and the dump ask of the machine and of the user (tests put in their own).
  TScanServices Scan;
  TMessageHook MessageHook;  // answers the window's message boxes (tests); empty: they are shown
  // How the change notifications follow the results (tests and benchmarks pick a backend).
  TNotifyOptions LiveUpdates;
  // What a deletion lets tests and benchmarks see.
  TDeletionHooks Deletion;
};

// The main window: its layout, and the wiring of the controllers that do its work (the scan,
// the file view, the live updates, the item actions, the settings). The handlers of its own
// controls and menus stay here; where the work is a controller's they hand it on.
class TfrmTarveloMain : public QMainWindow {
  Q_OBJECT
public:
  explicit TfrmTarveloMain(TStartupContext context, QWidget* parent = nullptr);
  ~TfrmTarveloMain() override;

  // A byte count in the display unit chosen in the Options menu.
  QString FormatSize(uint64_t bytes) const;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  friend class TWindowProbe;  // the tests' and benchmarks' way in

  void FormCreate();
  void FormShow();
  void FormDestroy();
  void FormActivate();
  void BuildLayout();
  QWidget* BuildTopPanel();
  QWidget* BuildPages();
  void CreateControllers();
  void ConnectHandlers();
  void ConnectCommands();
  void ConnectControllers();
  void ConnectControls();
  void ConnectCommand(QAction* action, void (TfrmTarveloMain::*handler)());
  void FollowMountTable();
  // The shared selection follows the current row of the shown page's view.
  void FollowCurrentItems();
  void PublishCurrentItem();
  // What the views do when results go, and when a scan's results have come.
  void ReleaseViews();
  void ShowResults();

  void cbDriveSelect();
  void btnScanClick();
  void vstHeaderClick(int column, Qt::SortOrder order);
  void pcPagesChange();
  void btnDonateClick();
  void lblWebSiteClick();
  void OpenWebPage(const QString& address);
  void actDisplayBytesExecute();
  void actRunAsAdminExecute();
  void actRestartAsAdminExecute();
  void actWindowsContextMenuExecute();
  void mnuNewInstanceClick();
  void mnuSaveFileListClick();
  void mnuDumpMftFileClick();
  void mnuExitClick();
  void cbDontShowWarningClick();
  void UpdateWarningPanel();
  void WMExitSizeMove();
  // Writes (enable) or removes the file managers' entries that scan a folder with this
  // program; false, with the reason, when that failed.
  bool UpdateExplorerContextMenu(bool enable, QString* reason = nullptr);
  // Shows a message box owned by the window, or asks the context's hook.
  QMessageBox::StandardButton Ask(const TMessage& message);

  TMainActions* Actions;
  TMainMenu Menu;
  TWarningPanel Warning;
  QWidget* panTop;
  TScanPanel Scan;
  TProductPanel Product;
  QTabWidget* pcPages;
  QSplitter* splTreemap;  // the pages above, the treemap below
  QWidget* tsTree;
  QWidget* tsFiles;
  QWidget* tsTypes;
  QWidget* tsAbout;
  TSearchPanel Search;
  TTypesPage Types;
  TAboutPage About;
  QTreeView* vst;
  QTreeView* vstFiles;
  TTreeModel* TreeModel;
  TFilesModel* FilesModel;
  TItemSelection* Selection;  // the current item of the shown view
  QList<QIcon> pImages;
  std::unique_ptr<TFileAssociationDetails> FileAssociations;
  QTimer* SizeMoveTimer;
  bool FirstShown = false;

  TStartupContext Context;
  std::unique_ptr<TSettingsController> Settings;
  std::unique_ptr<TScanController> Scanner;
  TScanChoices* Choices = nullptr;
  TSizeChoices* Sizes = nullptr;
  void ShowDiskColumns(bool show);
  std::unique_ptr<TFileViewController> FileView;
  std::unique_ptr<TLiveController> Live;
  std::unique_ptr<TItemActionsController> ItemActions;
  std::unique_ptr<TSnapshotCommands> Snapshots;
  std::unique_ptr<TCompareController> Compare;
  std::unique_ptr<TTreemapController> Treemap;
  std::unique_ptr<TTypesController> TypesView;
};

}  // namespace tarvelo
