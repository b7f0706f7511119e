// The Scan command: the source of the selected drive-box item, the scan on its own thread,
// the hand-over of its results to the views, Cancel, and the scan of the command-line folder.
#include "TarveloMain.h"

#include "DriveCombo.h"
#include "ErrorReporting.h"
#include "FormatSize.h"
#include "LocalPath.h"
#include "SourceKind.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <chrono>

namespace tarvelo {

namespace {

const QString CaptionSuffix = QStringLiteral(" - Tarvelo");

QString FoldersText(uint64_t count, const char* what) {
  return FormatCount(count) + (count == 1 ? QStringLiteral(" folder ") : QStringLiteral(" folders ")) +
         QLatin1String(what);
}

// The folders whose contents are missing from the results, and why: ", 3 folders could not be
// read". Their rows carry the mark.
QString GapsText(const TNTFS_FILES& engine) {
  QString text;
  if (engine.NotScannedFolders) text += QStringLiteral(", ") + FoldersText(engine.NotScannedFolders, "not scanned");
  if (engine.UnreadableFolders)
    text += QStringLiteral(", ") + FoldersText(engine.UnreadableFolders, "could not be read");
  return text;
}

}  // namespace

void TfrmTarveloMain::btnScanClick() { actScanExecute(Scan.btnScan); }

void TfrmTarveloMain::btnCancelClick() {
  if (DumpJob->Running()) return DumpJob->Cancel();
  if (ScanEngine) ScanEngine->Cancel();
  ScanJob->Cancel();
}

void TfrmTarveloMain::actScanExecute(QObject* sender) {
  if (ScanJob->Running() || DumpJob->Running()) return;
  QComboBox* box = Scan.cbDrive;
  int item = box->currentIndex();
  if (item < 0) return;
  std::optional<TDriveItem> drive = DriveItemAt(box, item);
  const bool folderItem = DriveItemValue(box, item) == DriveValueFolder;
  QString caption;
  QString path;
  if (folderItem) {
    const QString chosen = !sender ? Context.CmdLine.GetCmdParam(1) : sender == Scan.btnScan ? PickFolder() : ScanRoot;
    if (chosen.isEmpty()) return EndScanEarly();
    path = CleanAbsolutePath(chosen);
    caption = path;
    // A drive's mount point chosen as a folder is scanned as that drive.
    const int match = DriveItemForPath(box, path);
    if (match >= 0) {
      const QSignalBlocker quiet(box);
      box->setCurrentIndex(match);
      item = match;
      drive = DriveItemAt(box, item);
    }
  } else if (!drive) {
    path = OpenDialog1();
    if (path.isEmpty()) return EndScanEarly();
    if (!QFileInfo::exists(path)) {
      ShowCommandError(this, QStringLiteral("File not found"));
      return EndScanEarly();
    }
  }
  if (drive) path = drive->MountPoint;
  if (drive) caption = box->itemText(item);
  else if (!folderItem) caption = path;  // the file chosen, not the item's "<MFT file>"

  ReleaseResults();
  ResultsDriveItem = item;
  UpdateSelectionSummary();

  TScanRequest request;
  request.Path = path;
  bool mftMode = false;
  if (drive) {
    mftMode = drive->DriveItemValue == DriveValueMft && Context.CanReadVolume(*drive);
    request.Kind = mftMode ? TSourceKind::Volume : TSourceKind::Folder;
    request.SyncFirst = mftMode;
    request.StayOnFileSystem = !mftMode;
    ScanRoot = drive->MountPoint;
  } else if (folderItem) {
    request.Kind = TSourceKind::Folder;
    ScanRoot = path;
    UpdateSelectionSummary();
  } else {
    // An NTFS image or a block device is read as a volume, any other file by what it holds.
    ScanRoot.clear();
    try {
      request.Kind = DetectSourceKind(PathBytes(path));
    } catch (const std::exception& e) {
      setWindowTitle(caption + CaptionSuffix);
      return ScanFailed(QString::fromUtf8(e.what()));
    }
    mftMode = request.Kind == TSourceKind::Volume;
  }
  StartScan(request, caption, mftMode, drive.has_value());
}

void TfrmTarveloMain::EndScanEarly() {
  // Nothing changes under results that stay shown; the drive box goes back to their item.
  const QSignalBlocker quiet(Scan.cbDrive);
  if (ResultsDriveItem >= 0 && ResultsDriveItem < Scan.cbDrive->count())
    Scan.cbDrive->setCurrentIndex(ResultsDriveItem);
}

void TfrmTarveloMain::StartScan(TScanRequest request, const QString& caption, bool mftMode, bool driveScan) {
  setWindowTitle(caption + CaptionSuffix);
  Scan.ProgressBar1->setRange(0, 100);
  Scan.ProgressBar1->setValue(0);
  ProgressThrottle = {};
  SetScanControls(true);
  FileListBuilt = false;
  Scan.lblStatus->setText(mftMode ? QStringLiteral("Scanning MFT for files and folders...")
                                  : QStringLiteral("Scanning for files and folders..."));
  const QHeaderView* header = vst->header();
  request.SortColumn = header->sortIndicatorSection();
  request.SortDescending = header->sortIndicatorOrder() == Qt::DescendingOrder;
  request.EngineCreated = Context.EngineCreated;
  auto result = std::make_shared<TScanResult>();
  ScanJob->Start([request, result](TBackgroundJob& job) { RunScan(request, *result, job); },
                 [this, result, caption, driveScan](std::exception_ptr error) {
                   try {
                     ScanFinished(*result, error, caption, driveScan);
                   } catch (...) {
                     ScanFailed(MessageOf(std::current_exception()));
                   }
                 });
}

void TfrmTarveloMain::ReleaseResults() {
  // The views point into the table: they go before the engine does.
  StopChangeNotifications();
  StopFileListBuild();
  TreeModel->Clear();
  ClearFileView();
  ResultsReady = false;
  FileListBuilt = false;
  RootEntry = nullptr;
  ScanEngine.reset();
  FreeFileGroups();
}

void TfrmTarveloMain::ScanFailed(const QString& message) {
  // Results shown in part would point into the engine that goes: nothing stays.
  ReleaseResults();
  // Every failed scan says so in the status line, whose tooltip holds the whole text; a scan of
  // a file that the user has just chosen (only such a scan has no root on this machine) also
  // answers the choice with a message box.
  Scan.lblStatus->setText(QStringLiteral("Error: ") + message);
  if (ScanRoot.isEmpty()) ShowCommandError(this, message);
  SetScanControls(false);
  UpdateSelectionSummary();
}

void TfrmTarveloMain::ScanFinished(TScanResult& result, std::exception_ptr error, const QString& caption,
                                   bool driveScan) {
  if (CloseWhenScanStopped) {
    SetScanControls(false);
    close();
    return;
  }
  if (error && result.Error.isEmpty()) result.Error = MessageOf(error);
  if (!result.Error.isEmpty()) return ScanFailed(result.Error);
  const auto handOver = std::chrono::steady_clock::now();
  Scan.ProgressBar1->setValue(100);
  ScanEngine = std::move(result.Engine);
  LoadTree(result);
  RootEntry = result.Root;
  DriveResults = driveScan;
  ShowVolumeUsedSpace();
  UpdateSelectionSummary();
  LastScanTimings = {result.ScanSeconds, result.ResultsSeconds,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - handOver).count()};
  QString status = QStringLiteral("Scan complete in ") + FormatSeconds(result.ScanSeconds);
  if (result.StoppedEarly) status += QStringLiteral(" (canceled)");
  if (ScanEngine) status += GapsText(*ScanEngine);
  if (ScanEngine && ScanEngine->TotalsSaturated)
    status += QStringLiteral("; some folder totals exceed the largest countable size and show that size instead");
  if (ScanEngine && ScanEngine->IsFolderScan) status += ListingNote(DriveItemAt(Scan.cbDrive, ResultsDriveItem));
  Scan.lblStatus->setText(status);
  if (PageControl1->currentWidget() == tsFiles) BuildFileList();
  setWindowTitle(caption + CaptionSuffix);
  for (QAction* a : {Actions->actCopyPath, Actions->actExplorerHere, Actions->actCommandPromptHere,
                     Actions->actDeleteRecycle, Actions->actDeleteNoRecycle})
    a->setEnabled(true);
  UpdateItemActions();
  StartChangeNotifications();
  SetScanControls(false);
}

void TfrmTarveloMain::ShowVolumeUsedSpace() {
  if (!RootEntry) return;
  // Summed just now, the root's total is what was found below it: the base of the shares
  // wherever the root shows less.
  TreeModel->SetRootFound(RootEntry->TotalSize);
  FilesModel->FoundTotal = RootEntry->TotalSize;
  if (!DriveResults) return;
  // The root row shows the volume's used space, also what no scanned entry accounts for.
  const TDiskSpace space = Context.DiskSpace(ScanRoot);
  if (space.Total > 0) RootEntry->TotalSize = space.Total > space.Free ? space.Total - space.Free : 0;
}

void TfrmTarveloMain::SetScanControls(bool scanning) {
  if (!scanning) panTop->setEnabled(true);
  Scan.cbDrive->setEnabled(!scanning);
  Scan.btnScan->setEnabled(!scanning);
  Scan.btnScan->setVisible(!scanning);
  Scan.btnCancel->setVisible(scanning);
  Actions->actScan->setEnabled(!scanning);
  Actions->actRestartAsAdmin->setEnabled(!scanning);
  Search.panSearch->setEnabled(!scanning);
}

void TfrmTarveloMain::LoadTree(TScanResult& result) {
  TreeModel->Install(std::move(result.Nodes), ScanEngine.get());
  // No root: a scan cancelled before it found one (without a cancel the scan fails instead).
  if (TreeModel->Nodes().Empty()) return;
  // The header may have been clicked while the scan ran.
  const QHeaderView* header = vst->header();
  const bool descending = header->sortIndicatorOrder() == Qt::DescendingOrder;
  if (TreeModel->Nodes().SortColumn() != header->sortIndicatorSection() ||
      TreeModel->Nodes().SortDescending() != descending)
    TreeModel->SortTree(header->sortIndicatorSection(), header->sortIndicatorOrder());
  vst->expand(TreeModel->RootIndex());
  ResultsReady = true;
}

void TfrmTarveloMain::FreeFileGroups() { TreeModel->FreeFileGroups(); }

void TfrmTarveloMain::vstHeaderClick(int column, Qt::SortOrder order) {
  // The header has set the column and direction: the first click on "Folder" and
  // "Attributes" ascends, on the others descends (the model's initial sort order); another
  // click on the same column reverses.
  TreeModel->SortTree(column, order);
}

void TfrmTarveloMain::FormActivate() {
  if (AutoScanDone) return;
  AutoScanDone = true;
  const QString param = Context.CmdLine.GetCmdParam(1);
  if (param.isEmpty()) return;
  const QString path = CleanAbsolutePath(param);
  if (!IsDirectoryPath(path)) {
    Scan.lblStatus->setText(QStringLiteral("Not a folder: %1").arg(param));
    return;
  }
  const int drive = DriveItemForPath(Scan.cbDrive, path);
  const int item = drive >= 0 ? drive : FolderItemIndex(Scan.cbDrive);
  if (item < 0) return;
  {
    const QSignalBlocker quiet(Scan.cbDrive);
    Scan.cbDrive->setCurrentIndex(item);
  }
  actScanExecute(nullptr);
}

QString TfrmTarveloMain::PickFolder() {
  const QString start = IsDirectoryPath(ScanRoot) ? ScanRoot : QString();
  if (Context.PickFolder) return Context.PickFolder(this, start);
  // Qt's own dialog: only it takes the "Select" label.
  QFileDialog dialog(this, QStringLiteral("Select Directory"), start);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString TfrmTarveloMain::OpenDialog1() {
  if (Context.OpenDumpFile) return Context.OpenDumpFile(this);
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("MFT"));
  dialog.setNameFilters({QStringLiteral("MFT Dump (*.MFT *.mft)"), QStringLiteral("NTFS image (*.img *.raw *.dd)"),
                         QStringLiteral("ncdu export (*.json)"), QStringLiteral("All Files (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// The file view hooks in here.
void TfrmTarveloMain::ClearFileView() { FilesModel->Clear(); }

}  // namespace tarvelo
