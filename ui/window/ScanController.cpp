// The Scan command: the source of the selected drive-box item, the scan on its own thread,
// the hand-over of its results to the tree, Cancel, and the scan of the command-line folder.
#include "ScanController.h"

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
// read", and what the scan left out on purpose. Their rows carry the mark.
QString GapsText(const TNTFS_FILES& engine) {
  QString text;
  if (engine.NotScannedFolders) text += QStringLiteral(", ") + FoldersText(engine.NotScannedFolders, "not scanned");
  if (engine.UnreadableFolders)
    text += QStringLiteral(", ") + FoldersText(engine.UnreadableFolders, "could not be read");
  if (const size_t n = engine.OtherFileSystems.size())
    text += QStringLiteral(", ") + FoldersText(n, "on another file system not read");
  if (const uint64_t n = engine.ExcludedItems)
    text += QStringLiteral(", ") + FormatCount(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
            QStringLiteral(" excluded");
  return text;
}

}  // namespace

TScanController::TScanController(TScanWindow window, TScanServices services)
    : W(std::move(window)), Services(std::move(services)), Scan(*W.Panel) {
  ResultsDriveItem = Scan.cbDrive->currentIndex();
  ScanJob = new TBackgroundJob(this);
  ScanJob->OnStatus = [this](const QString& text) { Scan.lblStatus->setText(text); };
  ScanJob->OnProgress = [this](int percent) { UpdateScanProgress(percent, 0, 0); };
  DumpJob = new TBackgroundJob(this);
  DumpJob->OnProgress = ScanJob->OnProgress;
}

TScanController::~TScanController() = default;

void TScanController::btnCancelClick() {
  if (DumpJob->Running()) return DumpJob->Cancel();
  if (ScanEngine) ScanEngine->Cancel();
  ScanJob->Cancel();
}

void TScanController::actScanExecute(QObject* sender) {
  if (ScanJob->Running() || DumpJob->Running()) return;
  QComboBox* box = Scan.cbDrive;
  int item = box->currentIndex();
  if (item < 0) return;
  std::optional<TDriveItem> drive = DriveItemAt(box, item);
  const bool folderItem = DriveItemValue(box, item) == DriveValueFolder;
  QString caption;
  QString path;
  if (folderItem) {
    const QString chosen = !sender ? W.CommandLineFolder : sender == Scan.btnScan ? PickFolder() : ScanRoot;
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
    path = OpenSourceFileDialog();
    if (path.isEmpty()) return EndScanEarly();
    if (!QFileInfo::exists(path)) {
      ShowCommandError(W.Window, QStringLiteral("File not found"));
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
  const TScanOptions chosen = W.ScanOptions ? W.ScanOptions() : TScanOptions{};
  request.StayOnFileSystem = chosen.StayOnFileSystem;
  request.Exclude = chosen.Exclude;
  bool mftMode = false;
  if (drive) {
    mftMode = drive->DriveItemValue == DriveValueMft && Services.CanReadVolume(*drive);
    request.Kind = mftMode ? TSourceKind::Volume : TSourceKind::Folder;
    request.SyncFirst = mftMode;
    request.StayOnFileSystem = request.StayOnFileSystem || !mftMode;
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
      W.Window->setWindowTitle(caption + CaptionSuffix);
      return ScanFailed(QString::fromUtf8(e.what()));
    }
    mftMode = request.Kind == TSourceKind::Volume;
  }
  StartScan(request, caption, mftMode, drive.has_value());
}

void TScanController::EndScanEarly() {
  // Nothing changes under results that stay shown; the drive box goes back to their item.
  const QSignalBlocker quiet(Scan.cbDrive);
  if (ResultsDriveItem >= 0 && ResultsDriveItem < Scan.cbDrive->count())
    Scan.cbDrive->setCurrentIndex(ResultsDriveItem);
}

void TScanController::StartScan(TScanRequest request, const QString& caption, bool mftMode, bool driveScan) {
  W.Window->setWindowTitle(caption + CaptionSuffix);
  Scan.pbProgress->setRange(0, 100);
  Scan.pbProgress->setValue(0);
  ProgressThrottle = {};
  SetScanControls(true);
  Scan.lblStatus->setText(mftMode ? QStringLiteral("Scanning MFT for files and folders...")
                                  : QStringLiteral("Scanning for files and folders..."));
  const QHeaderView* header = W.vst->header();
  request.SortColumn = header->sortIndicatorSection();
  request.SortDescending = header->sortIndicatorOrder() == Qt::DescendingOrder;
  request.EngineCreated = Services.EngineCreated;
  request.SizesOnDisk = SizesOnDisk;
  request.LinksOnce = LinksOnce;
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

void TScanController::ReleaseResults() {
  // The views point into the folder model and the table, the model into the table: the views
  // let go first, then the model goes, then the engine.
  emit Releasing();
  W.TreeModel->Clear();
  ResultsReady = false;
  RootEntry = nullptr;
  FolderModel.reset();
  ScanEngine.reset();
}

void TScanController::ScanFailed(const QString& message) {
  // Results shown in part would point into the engine that goes: nothing stays.
  ReleaseResults();
  // Every failed scan says so in the status line, whose tooltip holds the whole text; a scan of
  // a file that the user has just chosen (only such a scan has no root on this machine) also
  // answers the choice with a message box.
  Scan.lblStatus->setText(QStringLiteral("Error: ") + message);
  if (ScanRoot.isEmpty()) ShowCommandError(W.Window, message);
  SetScanControls(false);
  UpdateSelectionSummary();
}

void TScanController::ScanFinished(TScanResult& result, std::exception_ptr error, const QString& caption,
                                   bool driveScan) {
  if (CloseWhenScanStopped) {
    SetScanControls(false);
    W.Window->close();
    return;
  }
  if (error && result.Error.isEmpty()) result.Error = MessageOf(error);
  if (!result.Error.isEmpty()) return ScanFailed(result.Error);
  Scan.pbProgress->setValue(100);
  HandOver(result, driveScan);
  QString status = QStringLiteral("Scan complete in ") + FormatSeconds(result.ScanSeconds);
  if (result.StoppedEarly) status += QStringLiteral(" (canceled)");
  if (ScanEngine) status += GapsText(*ScanEngine);
  if (ScanEngine && ScanEngine->TotalsSaturated)
    status += QStringLiteral("; some folder totals exceed the largest countable size and show that size instead");
  if (ScanEngine && ScanEngine->Kind() == TSourceKind::Folder)
    status += ListingNote(DriveItemAt(Scan.cbDrive, ResultsDriveItem));
  Scan.lblStatus->setText(status);
  W.Window->setWindowTitle(caption + CaptionSuffix);
  emit ResultsShown();
  SetScanControls(false);
}

void TScanController::HandOver(TScanResult& result, bool driveScan) {
  const auto handOver = std::chrono::steady_clock::now();
  ScanEngine = std::move(result.Engine);
  FolderModel = std::move(result.Folders);
  LoadTree();
  RootEntry = result.Root;
  DriveResults = driveScan;
  ShowVolumeUsedSpace();
  UpdateSelectionSummary();
  Timings = {result.ScanSeconds, result.ResultsSeconds,
             std::chrono::duration<double>(std::chrono::steady_clock::now() - handOver).count()};
}

void TScanController::ShowVolumeUsedSpace() {
  if (!RootEntry) return;
  // Summed just now, the root's total is what was found below it: the base of the shares
  // wherever the root shows less.
  W.TreeModel->SetRootFound(RootEntry->TotalSize());
  if (!DriveResults) return;
  // The root row shows the volume's used space, also what no scanned entry accounts for.
  const TDiskSpace space = Services.DiskSpace(ScanRoot);
  if (space.Total > 0) RootEntry->Totals().TotalSize = space.Total > space.Free ? space.Total - space.Free : 0;
}

void TScanController::SetScanControls(bool scanning) {
  if (!scanning) W.panTop->setEnabled(true);
  Scan.cbDrive->setEnabled(!scanning);
  Scan.btnScan->setEnabled(!scanning);
  Scan.btnScan->setVisible(!scanning);
  Scan.btnCancel->setVisible(scanning);
  W.actScan->setEnabled(!scanning);
  W.actRestartAsAdmin->setEnabled(!scanning);
  W.panSearch->setEnabled(!scanning);
}

void TScanController::LoadTree() {
  TTreeModel* model = W.TreeModel;
  model->Install(FolderModel.get(), ScanEngine.get());
  // No root: a scan cancelled before it found one (without a cancel the scan fails instead).
  if (model->Nodes().Empty()) return;
  // The header may have been clicked while the scan ran.
  const QHeaderView* header = W.vst->header();
  const bool descending = header->sortIndicatorOrder() == Qt::DescendingOrder;
  if (model->Nodes().SortColumn() != header->sortIndicatorSection() || model->Nodes().SortDescending() != descending ||
      model->SortsBySizeKeys(header->sortIndicatorSection()))
    model->SortTree(header->sortIndicatorSection(), header->sortIndicatorOrder());
  W.vst->expand(model->RootIndex());
  ResultsReady = true;
}

void TScanController::ScanCommandLineFolder() {
  if (AutoScanDone) return;
  AutoScanDone = true;
  const QString param = W.CommandLineFolder;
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

QString TScanController::PickFolder() {
  const QString start = IsDirectoryPath(ScanRoot) ? ScanRoot : QString();
  if (Services.PickFolder) return Services.PickFolder(W.Window, start);
  // Qt's own dialog: only it takes the "Select" label.
  QFileDialog dialog(W.Window, QStringLiteral("Select Directory"), start);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString TScanController::OpenSourceFileDialog() {
  if (Services.OpenDumpFile) return Services.OpenDumpFile(W.Window);
  QFileDialog dialog(W.Window);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("MFT"));
  dialog.setNameFilters({QStringLiteral("MFT Dump (*.MFT *.mft)"), QStringLiteral("NTFS image (*.img *.raw *.dd)"),
                         QStringLiteral("ncdu export (*.json)"), QStringLiteral("All Files (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void TScanController::UpdateScanProgress(int percent, uint64_t, uint64_t) {
  // Called by queued calls from the scan's thread, so the window is never pumped from inside
  // another handler.
  if (!ProgressThrottle.Accept(percent, Scan.pbProgress->value(), TProgressThrottle::TClock::now())) return;
  Scan.pbProgress->setValue(percent);
}

void TScanController::DrivesChanged(const std::vector<TDriveItem>& drives) {
  const int chosen = Scan.cbDrive->currentIndex();
  const QString chosenText = Scan.cbDrive->currentText();
  const std::vector<int> moved = RefillDriveBox(Scan.cbDrive, drives);
  if (ResultsDriveItem >= 0 && size_t(ResultsDriveItem) < moved.size())
    ResultsDriveItem = moved[size_t(ResultsDriveItem)];
  // The summary shows the chosen drive: it changes only when that drive went.
  if (chosen < 0 || size_t(chosen) >= moved.size() || moved[size_t(chosen)] < 0 ||
      Scan.cbDrive->currentText() != chosenText)
    UpdateSelectionSummary();
}

bool TScanController::DeferClose() {
  if (ScanJob->Running()) {
    // The scan's thread may be inside the engine: the window closes once it has stopped.
    CloseWhenScanStopped = true;
    ScanJob->Cancel();
    return true;
  }
  // A dump stops at its next chunk; its unfinished file goes with it.
  DumpJob->Cancel();
  DumpJob->Wait();
  return false;
}

void TScanController::Shutdown() {
  // The scan's thread owns its engine until the hand-over: it stops before anything goes.
  ScanJob->Cancel();
  ScanJob->Wait();
  DumpJob->Cancel();
  DumpJob->Wait();
  ReleaseResults();
}

}  // namespace tarvelo
