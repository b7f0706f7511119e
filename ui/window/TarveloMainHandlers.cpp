// The handlers of the window's controls, menus and actions.
#include "TarveloMain.h"

#include "DriveCombo.h"
#include "ErrorReporting.h"
#include "FileManagerIntegration.h"
#include "FormatSize.h"
#include "Relaunch.h"
#include "ShortcutFilter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QUrl>

namespace tarvelo {

// Connects the window's actions, buttons and links to their handlers and carries out the ones that
// are its own. ConnectHandlers does this as the last step of FormCreate, once the controllers
// exist. Commands run inside RunCommand, as here for a handler given as a member pointer, and some
// handlers, such as actRestartAsAdminExecute, report failure by throwing within it. Scans,
// snapshots and comparisons are handed to their controllers, while sizes, message boxes and web
// pages each go through one shared method of the window.
void TfrmTarveloMain::ConnectCommand(QAction* action, void (TfrmTarveloMain::*handler)()) {
  connect(action, &QAction::triggered, this, [this, handler] { RunCommand(this, [&] { (this->*handler)(); }); });
}

// Needs CreateControllers to have run: the connections take the addresses of Scanner and Live as
// they are now, and Qt refuses a null object with no more than a warning.
void TfrmTarveloMain::ConnectHandlers() {
  ConnectCommands();
  ConnectControllers();
  ConnectControls();
  FollowMountTable();
  FollowCurrentItems();
}

void TfrmTarveloMain::ConnectCommands() {
  // One handler serves all units, because the sizes are formatted from DisplayUnit and not from
  // the action that was triggered.
  for (QAction* display : Actions->DisplayActions()) ConnectCommand(display, &TfrmTarveloMain::actDisplayBytesExecute);
  ConnectCommand(Actions->actRunAsAdmin, &TfrmTarveloMain::actRunAsAdminExecute);
  ConnectCommand(Actions->actRestartAsAdmin, &TfrmTarveloMain::actRestartAsAdminExecute);
  ConnectCommand(Actions->actWindowsContextMenu, &TfrmTarveloMain::actWindowsContextMenuExecute);
  ConnectCommand(Menu.mnuNewInstance, &TfrmTarveloMain::mnuNewInstanceClick);
  ConnectCommand(Menu.mnuSaveFileList, &TfrmTarveloMain::mnuSaveFileListClick);
  ConnectCommand(Menu.mnuDumpMftFile, &TfrmTarveloMain::mnuDumpMftFileClick);
  ConnectCommand(Menu.mnuExit, &TfrmTarveloMain::mnuExitClick);
  // Three snapshot commands differ only in the method called. The lambda copies the method
  // pointer, since the loop's entry is gone when the action is triggered, and fetches Snapshots at
  // that time.
  for (const auto& entry : {std::pair{Menu.mnuOpenScan, &TSnapshotCommands::OpenScan},
                            {Menu.mnuSaveScanAs, &TSnapshotCommands::SaveScanAs},
                            {Menu.mnuExportFileList, &TSnapshotCommands::ExportFileList}})
    connect(entry.first, &QAction::triggered, this,
            [this, command = entry.second] { RunCommand(this, [&] { (Snapshots.get()->*command)(); }); });
  connect(Menu.mnuCompare, &QAction::triggered, this,
          [this] { RunCommand(this, [this] { Compare->CompareWithSavedScan(); }); });
  connect(Menu.mnuStopComparing, &QAction::triggered, this,
          [this] { RunCommand(this, [this] { Compare->StopComparing(); }); });
  connect(Actions->actScan, &QAction::triggered, this,
          [this] { RunCommand(this, [this] { Scanner->actScanExecute(Actions->actScan); }); });
  // The shortcuts keep their meaning in the search box, but for the keys that edit its text.
  QList<QAction*> shortcuts = Actions->All();
  // The same three entries that BuildLayout adds to the window by hand.
  shortcuts << Menu.mnuNewInstance << Menu.mnuDumpMftFile << Menu.mnuExit;
  new TSearchShortcutFilter(Search.edFileSearch, shortcuts);
}

void TfrmTarveloMain::ConnectControllers() {
  connect(Scanner.get(), &TScanController::Releasing, this, &TfrmTarveloMain::ReleaseViews);
  connect(Scanner.get(), &TScanController::ResultsShown, this, &TfrmTarveloMain::ShowResults);
  // After a live update the figures drawn from the results are taken again: used space, selection,
  // comparison and file types.
  connect(Live.get(), &TLiveController::Refreshed, Scanner.get(), [this] {
    Scanner->ShowVolumeUsedSpace();
    Scanner->UpdateSelectionSummary();
    Compare->UpdateSummary();
    TypesView->Refreshed();
  });
  // The note is appended to the status text, so what the line already says stays readable.
  connect(Live.get(), &TLiveController::StatusNote, this,
          [this](const QString& note) { Scan.lblStatus->setText(Scan.lblStatus->text() + note); });
  FilesModel->SizeText = [this](uint64_t bytes) { return FormatSize(bytes); };
  // The file list takes its total from the root of the tree's model, so TreeModel has to outlast
  // these calls.
  FilesModel->FoundTotal = [this] { return TreeModel->RootFound(); };
}

void TfrmTarveloMain::ConnectControls() {
  connect(Scan.btnScan, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnScanClick(); }); });
  connect(Scan.btnCancel, &QPushButton::clicked, Scanner.get(), &TScanController::btnCancelClick);
  // This signal comes only from a choice by the user, so filling or rebuilding the box in code
  // does not run cbDriveSelect.
  connect(Scan.cbDrive, &QComboBox::activated, this, &TfrmTarveloMain::cbDriveSelect);
  // Emitted for a sort set by code as well as for a click on the header.
  connect(vst->header(), &QHeaderView::sortIndicatorChanged, this, &TfrmTarveloMain::vstHeaderClick);
  connect(pcPages, &QTabWidget::currentChanged, this, &TfrmTarveloMain::pcPagesChange);
  connect(Warning.cbDontShowWarning, &QCheckBox::clicked, this, &TfrmTarveloMain::cbDontShowWarningClick);
  connect(SizeMoveTimer, &QTimer::timeout, this, &TfrmTarveloMain::WMExitSizeMove);
  connect(Product.btnDonate, &QToolButton::clicked, this, &TfrmTarveloMain::btnDonateClick);
  connect(Product.lblWebSite, &TLinkLabel::clicked, this, &TfrmTarveloMain::lblWebSiteClick);
  connect(About.lblAboutWebSite, &TLinkLabel::clicked, this, &TfrmTarveloMain::lblWebSiteClick);
  for (TLinkLabel* link : About.OtherSoftwareLinks)
    connect(link, &TLinkLabel::clicked, this, &TfrmTarveloMain::lblWebSiteClick);
  // Links only where an address was set, when building or in the settings file: none leads to
  // a page that does not exist.
  const bool webSite = !Settings->MakerWebSite().isEmpty(), donation = !Settings->DonationWebSite().isEmpty();
  Product.lblWebSite->setVisible(webSite);
  Product.btnDonate->setVisible(donation);
  ShowWebLinks(About, webSite, donation);
}

void TfrmTarveloMain::FollowMountTable() {
  // Without a reader the drive box keeps the list it was built with.
  if (!Context.ReadDrives) return;
  auto* watcher = new TMountTableWatcher(this);
  // One mount can change the table several times: the box is built again once it has settled.
  auto* settled = new QTimer(this);
  // Each change starts the wait anew: changes at 0, 50 and 120 ms lead to a single reading at
  // about 320 ms.
  settled->setSingleShot(true);
  settled->setInterval(200);
  connect(watcher, &TMountTableWatcher::Changed, settled, qOverload<>(&QTimer::start));
  connect(settled, &QTimer::timeout, this, [this] {
    std::vector<TDriveItem> drives = Context.ReadDrives();
    // A change of the mount table that leaves the drives the same does not disturb the box.
    if (drives == Context.Drives) return;
    // Stored before the scanner is told, because the default administrator test reads this list.
    Context.Drives = std::move(drives);
    Scanner->DrivesChanged(Context.Drives);
  });
}

// The one place where the chosen unit enters; the SizeText callbacks of models and controllers
// lead here.
QString TfrmTarveloMain::FormatSize(uint64_t bytes) const { return tarvelo::FormatSize(bytes, Actions->DisplayUnit()); }

void TfrmTarveloMain::OpenWebPage(const QString& address) {
  const QUrl url(address);
  // Only web addresses are handed to the desktop; anything else, such as a file address or an
  // empty one, gets the status message without being opened. QUrl lowers the scheme's case, so
  // "HTTPS" passes too.
  const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
  if (!web || !QDesktopServices::openUrl(url))
    Scan.lblStatus->setText(QStringLiteral("Could not open the web page %1").arg(address));
}

void TfrmTarveloMain::btnDonateClick() { OpenWebPage(Settings->DonationWebSite()); }

void TfrmTarveloMain::lblWebSiteClick() { OpenWebPage(Settings->MakerWebSite()); }

void TfrmTarveloMain::actDisplayBytesExecute() {
  // Only the text changes: every visible size is formatted again when painted.
  vst->viewport()->update();
  vstFiles->viewport()->update();
  Types.vstTypes->viewport()->update();
  Types.vstAges->viewport()->update();
  // The summaries are texts already put together, which a repaint would not change, so they are
  // made again.
  Scanner->UpdateSelectionSummary();
  Compare->UpdateSummary();
}

void TfrmTarveloMain::actRunAsAdminExecute() {
  // Ticking the option without having the rights restarts at once, by way of the warning panel's
  // button; unticking does nothing. Restoring the option does not trigger it, as setting a check
  // state in code emits no triggered signal.
  if (Actions->actRunAsAdmin->isChecked() && !Context.IsRunningAsAdmin(true)) Warning.btnRestart->click();
}

void TfrmTarveloMain::actRestartAsAdminExecute() {
  // Throwing leaves before close(), so this window stays open when no elevated instance could be
  // started.
  if (!RestartElevated(Context.CmdLine, Scanner->RootPath()))
    throw std::runtime_error(
        "Tarvelo could not be restarted with administrator rights: pkexec is not available. "
        "It goes on running without them.");
  // Goes through closeEvent, so the settings are saved and the scanner can still put the closing
  // off.
  close();
}

void TfrmTarveloMain::mnuNewInstanceClick() {
  if (!StartNewInstance(Context.CmdLine, pos())) throw std::runtime_error("Could not start a new instance of Tarvelo.");
}

void TfrmTarveloMain::mnuExitClick() { close(); }

void TfrmTarveloMain::mnuSaveFileListClick() { Scanner->SaveFileList(Settings->FileListPath()); }

void TfrmTarveloMain::mnuDumpMftFileClick() { Scanner->DumpMftFile(); }

// The window and its controllers show their boxes through this method, so the context's hook can
// answer for them.
QMessageBox::StandardButton TfrmTarveloMain::Ask(const TMessage& message) {
  return ShowMessage(this, message, Context.MessageHook);
}

namespace {

// The program's path as bytes: the executable's own when that is the program (its name may
// not be UTF-8, which QString would not keep), else the given one.
std::string ProgramFile(const QString& program) {
  const std::string running = RunningProgramPath();
  // The comparison is made on decoded names, but the bytes returned are those read from the
  // system, without a round trip through QString.
  return QFile::decodeName(running.c_str()) == program ? running : QFile::encodeName(program).toStdString();
}

}  // namespace

bool TfrmTarveloMain::UpdateExplorerContextMenu(bool enable, QString* reason) {
  std::string why;
  const bool done =
      tarvelo::UpdateFileManagerEntries(enable, ProgramFile(Context.CmdLine.ProgramPath()), UserDataHome(), why);
  // Written on success as well as on failure; FormShow passes no pointer because it does not use
  // the reason.
  if (reason) *reason = QString::fromUtf8(why);
  return done;
}

void TfrmTarveloMain::actWindowsContextMenuExecute() {
  QString reason;
  // When the action is triggered its check mark has already changed, so this is the state the user
  // has just asked for.
  if (!UpdateExplorerContextMenu(Actions->actWindowsContextMenu->isChecked(), &reason))
    Ask({QMessageBox::Critical, QStringLiteral("Failed to update file manager context menu"), reason});
}

void TfrmTarveloMain::cbDontShowWarningClick() { UpdateWarningPanel(); }

// Hides the explanation and the check box itself, not the panel, whose visibility FormCreate set
// from the rights.
void TfrmTarveloMain::UpdateWarningPanel() {
  const bool explain = !Warning.cbDontShowWarning->isChecked();
  Warning.lblWarning->setVisible(explain);
  Warning.imWarning->setVisible(explain);
  Warning.cbDontShowWarning->setVisible(explain);
}

void TfrmTarveloMain::closeEvent(QCloseEvent* event) {
  // While the scanner defers the closing, the window stays and the settings are not saved; that
  // happens at the close that goes through.
  if (Scanner->DeferClose()) {
    event->ignore();
    return;
  }
  // FormDestroy checks Saved() and so need not save a second time after this.
  Settings->SaveSettings();
  QMainWindow::closeEvent(event);
}

void TfrmTarveloMain::moveEvent(QMoveEvent* event) {
  // Starting a running timer restarts it, so a long drag leads to one redraw at its end instead of
  // one per event.
  SizeMoveTimer->start();
  QMainWindow::moveEvent(event);
}

void TfrmTarveloMain::resizeEvent(QResizeEvent* event) {
  SizeMoveTimer->start();
  QMainWindow::resizeEvent(event);
}

void TfrmTarveloMain::WMExitSizeMove() {
  // Once a move or resize has settled, the gradients of the top panel are drawn afresh.
  panTop->repaint();
}

}  // namespace tarvelo
