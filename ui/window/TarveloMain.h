#pragma once
// The main window. It carries the handlers of its controls; the work is done by the
// helpers they call.
#include "AboutPage.h"
#include "BackgroundJob.h"
#include "CmdLine.h"
#include "DiskSpace.h"
#include "DriveList.h"
#include "FileAssociationDetails.h"
#include "FileList.h"
#include "FilesModel.h"
#include "IniStore.h"
#include "ItemContextMenu.h"
#include "Launch.h"
#include "LiveUpdates.h"
#include "MainActions.h"
#include "MainMenu.h"
#include "MessageBoxes.h"
#include "ProductPanel.h"
#include "ScanPanel.h"
#include "SearchPanel.h"
#include "ScanController.h"
#include "SHChangeNotify.h"
#include "TreeModel.h"
#include "WarningPanel.h"

#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <chrono>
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
  // Called when a deletion's work on the disk is done, before the views take it in (timing),
  // and on the deletion's thread before each item (tests).
  std::function<void()> DeletionDone;
  std::function<void(const std::string& path)> BeforeDeleting;
};

class TfrmTarveloMain : public QMainWindow {
  Q_OBJECT
public:
  explicit TfrmTarveloMain(TStartupContext context, QWidget* parent = nullptr);
  ~TfrmTarveloMain() override;

  // A byte count in the display unit chosen in the Options menu.
  QString FormatSize(uint64_t bytes) const;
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
  QTabWidget* PageControl1;
  QWidget* tsTree;
  QWidget* tsFiles;
  QWidget* tsAbout;
  TSearchPanel Search;
  TAboutPage About;
  QTreeView* vst;
  QTreeView* vstFiles;
  TTreeModel* TreeModel;
  TFilesModel* FilesModel;
  QTimer* timRefreshTree;
  QTimer* timFilter;
  QList<QIcon> pImages;
  std::unique_ptr<TFileAssociationDetails> FileAssociations;

  // The file list: built for the current results, a build running, that build asked to stop.
  bool FileListBuilt = false;
  bool FileListBusy = false;
  std::atomic<bool> FileListCancel{false};
  // Rebuilds the file list from the whole table and the search panel's settings on a thread
  // of its own; the rows arrive in one reset when it ends. Ignored while a build runs.
  void BuildFileList();
  // Ends a running build at once and waits for its thread (before the engine goes away).
  void StopFileListBuild();
  // Called at every stop check of a build, on its thread (tests hold a build there or fail it).
  std::function<void()> FileListStopCheckHook;

  // The items of the selection in the shown view (ItemActions.cpp): FolderMode gives their
  // folders, runs of the same one collapsed; SkipNested leaves out what lies in a selected folder.
  TSelectedItems GetSelectedItems(bool folderMode, bool skipNested) const;
  void DeleteSelected(bool recycle);

  // Live updates: deletions on disk marked in the views and taken out of the totals.
  TSHChangeNotify* shNotify;
  TLiveUpdates Live;
  // The node at a path as the notifications report it, or TTreeNodes::NoNode.
  uint32_t FindNodeByPath(const QString& path);
  // Marks node and everything below it deleted; the views show it at their next repaint.
  // Marks go through here (or MarkFileDeleted): the refresh takes what they marked out of the
  // totals.
  void MarkDeleted(uint32_t node);
  // Marks one file whose own node is not at hand (chosen through its group or the file list).
  void MarkFileDeleted(TFileEntry* file);
  // Marks the children of node that are gone from disk; returns how many.
  int CheckChildrenExist(uint32_t node);
  // Recomputes the totals without the marked entries and shows them.
  void timRefreshTreeTimer();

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
  void BuildLayout();
  QWidget* BuildTopPanel();
  QWidget* BuildPages();
  void ConnectHandlers();
  void FollowMountTable();
  void ConnectCommand(QAction* action, void (TfrmTarveloMain::*handler)());

  void CreateScanController();
  void cbDriveSelect();
  void btnScanClick();
  void FormActivate();
  void vstHeaderClick(int column, Qt::SortOrder order);
  // What lets go of the results' table before it goes.
  void ReleaseViews();
  void ShowResults();
  void StopChangeNotifications();
  void StartChangeNotifications();
  void CreateLiveUpdates();
  void shNotifyDelete(uint flags, const QString& path);
  void shNotifyUpdateDir(uint flags, const QString& path);
  void shNotifyStarted();
  void TakeCheckResults();
  bool LiveResults() const;
  void RefreshAfterMarks();
  void SweepSlice();
  void btnDonateClick();
  void lblWebSiteClick();
  void OpenWebPage(const QString& address);
  // The maker's and the donation web pages; the settings file may name others.
  QString MakerWebSite() const;
  QString DonationWebSite() const;
  void actDisplayBytesExecute();
  void actRunAsAdminExecute();
  void actRestartAsAdminExecute();
  void NewInstance1Click();
  void Exit1Click();
  void actWindowsContextMenuExecute();
  void ConnectItemActions();
  // Open, Explore, Terminal, Delete and Properties only for results whose paths are on this machine.
  void UpdateItemActions();
  TItemDialogs ItemDialogs();
  bool ConfirmManyStarts(size_t count, const QString& tail);
  void StartForItem(const TLaunch& launch, const std::u16string& path);
  void actOpenExecute();
  void actExplorerHereExecute();
  void actCommandPromptHereExecute();
  void actCopyPathExecute();
  void actDeleteRecycleExecute();
  void actDeleteNoRecycleExecute();
  void actPropertiesExecute();
  // Marks what of a partly deleted folder is gone from the disk; true when it marked any.
  bool MarkVanished(uint32_t node);
  void ShowItemContextMenu(QAbstractItemView* view, const QPoint& point);
  void vstGetPopupMenu(QAbstractItemView* view, QPoint point, bool keyboard);
  void vstFilesGetPopupMenu(QAbstractItemView* view, QPoint point, bool keyboard);
  void cbDontShowWarningClick();
  void UpdateWarningPanel();
  void WMExitSizeMove();

  // File view (TarveloMainFiles.cpp).
  void ConnectFileView();
  void edFileSearchChange();
  void timFilterTimer();
  void btnClearClick();
  void PageControl1Change();
  void vstFilesHeaderClick(int column, Qt::SortOrder order);
  bool vstFilesKeyDown(const QKeyEvent* key);
  void FinishFileListBuild(TFileListResult result, int column, Qt::SortOrder order, std::exception_ptr error);
  void EndFileListBuild();
  // Save File List and Dump MFT File.
  void SaveFileList1Click();
  void DumpMFTFile1Click();

  void RestoreSettings();
  void fstoreRestorePlacement();
  void fstoreBeforeSavePlacement();
  void fstoreSavePlacement();
  void SaveSettings();
  QList<QObject*> StoredProperties() const;

  TStartupContext Context;
  std::unique_ptr<TScanController> Scanner;
  TIniStore appStoreINI;
  std::unique_ptr<TBackgroundJob> FileListJob;
  QTimer* SizeMoveTimer;
  bool FirstShown = false;
  bool PlacementRestored = false;
  bool SettingsSaved = false;
};

}  // namespace tarvelo
