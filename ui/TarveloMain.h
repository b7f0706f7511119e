#pragma once
// The main window. It carries the handlers of its controls; the work is done by the
// helpers they call.
#include "AboutPage.h"
#include "CmdLine.h"
#include "DriveList.h"
#include "FileAssociationDetails.h"
#include "FilesModel.h"
#include "IniStore.h"
#include "MainActions.h"
#include "MainMenu.h"
#include "ProductPanel.h"
#include "ProgressThrottle.h"
#include "ScanPanel.h"
#include "SearchPanel.h"
#include "TreeModel.h"
#include "WarningPanel.h"

#include <QMainWindow>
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
  // The administrator test (argument: whether the relaunch switch is trusted).
  std::function<bool(bool)> IsRunningAsAdmin;
  QString StartupNote;  // shown in the status line, e.g. why no elevated relaunch happened
};

class TfrmTarveloMain : public QMainWindow {
  Q_OBJECT
public:
  explicit TfrmTarveloMain(TStartupContext context, QWidget* parent = nullptr);
  ~TfrmTarveloMain() override;

  // The scan engine's progress callback: percent from 0 to 100; the counts are not shown.
  void UpdateScanProgress(int percent, uint64_t records, uint64_t total);
  // A byte count in the display unit chosen in the Options menu.
  QString FormatSize(uint64_t bytes) const;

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

  QString ScanRoot;  // root path of the current results; empty before the first scan
  bool FileListBuilt = false;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void BuildLayout();
  QWidget* BuildTopPanel();
  QWidget* BuildPages();
  void ConnectHandlers();
  void ConnectCommand(QAction* action, void (TfrmTarveloMain::*handler)());

  void cbDriveSelect();
  void actScanExecute(QObject* sender);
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
  void cbDontShowWarningClick();
  void UpdateWarningPanel();
  void WMExitSizeMove();

  void RestoreSettings();
  void fstoreRestorePlacement();
  void fstoreBeforeSavePlacement();
  void fstoreSavePlacement();
  void SaveSettings();
  QList<QObject*> StoredProperties() const;

  TStartupContext Context;
  TIniStore appStoreINI;
  TProgressThrottle ProgressThrottle;
  QTimer* SizeMoveTimer;
  bool FirstShown = false;
  bool PlacementRestored = false;
  bool SettingsSaved = false;
};

}  // namespace tarvelo
