// "Save File List" (the whole table into files.txt) and "Dump MFT File" (a drive's MFT into a
// dump file, on a thread of its own like a scan).
#include "ScanController.h"

#include "DriveCombo.h"
#include "DumpWriter.h"
#include "ErrorReporting.h"
#include "Export.h"
#include "LocalPath.h"
#include "SafeWriter.h"
#include "platform/OsError.h"

#include <QFileDialog>

namespace tarvelo {

namespace {

// A message box with an OK button.
TMessage Note(QMessageBox::Icon icon, const QString& text) {
  TMessage message;
  message.Icon = icon;
  message.Text = text;
  return message;
}

}  // namespace

void TScanController::SaveFileList(const QString& path) {
  if (!ScanEngine) return;
  try {
    TSafeWriter out(PathBytes(path));
    if (!WriteFileList(*ScanEngine, out.Stream(), [this](int percent) { Scan.pbProgress->setValue(percent); }))
      throw TEngineError("Cannot write " + PathBytes(path) + ": " + out.WriteError().Text());
    out.Commit();
  } catch (const std::exception& e) {
    W.Ask(Note(QMessageBox::Critical, QString::fromUtf8(e.what())));
    return;
  }
  W.Ask(Note(QMessageBox::NoIcon, QStringLiteral("files.txt created")));
}

QString TScanController::SaveDumpFileDialog() {
  if (Services.SaveDumpFile) return Services.SaveDumpFile(W.Window);
  QFileDialog dialog(W.Window);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("MFT"));
  dialog.setNameFilters({QStringLiteral("MFT Files (*.MFT)"), QStringLiteral("All Files (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void TScanController::DumpMftFile() {
  if (ScanJob->Running() || DumpJob->Running()) return;
  const int item = Scan.cbDrive->currentIndex();
  const std::optional<TDriveItem> drive = DriveItemAt(Scan.cbDrive, item);
  if (!(drive ? Services.CanDumpVolume(*drive) : W.IsRunningAsAdmin(true))) {
    W.Ask(Note(QMessageBox::Warning, QStringLiteral("Please restart Tarvelo as Administrator to dump the MFT file")));
    return;
  }
  if (!drive || DriveItemValue(Scan.cbDrive, item) != DriveValueMft) {
    W.Ask(Note(QMessageBox::Warning, QStringLiteral("Please select an NTFS formatted drive.")));
    return;
  }
  const QString target = SaveDumpFileDialog();
  if (target.isEmpty()) return;

  Scan.lblStatus->setText(QStringLiteral("Dumping MFT file, please wait..."));
  Scan.pbProgress->setRange(0, 100);
  Scan.pbProgress->setValue(0);
  ProgressThrottle = {};
  SetScanControls(true);
  W.mnuDumpMftFile->setEnabled(false);
  const std::string device = PathBytes(drive->Device), file = PathBytes(target);
  DumpJob->Start(
      [this, device, file](TBackgroundJob& job) {
        TDumpHooks hooks;
        hooks.Progress = [&](uint64_t written, uint64_t total) {
          if (DumpProgressHook) DumpProgressHook(written);
          job.PostProgress(total ? int(written * 100 / total) : 100);
        };
        hooks.Cancelled = [&] { return job.Cancelled(); };
        tarvelo::DumpMftFile(device, file, hooks);
      },
      [this, target](std::exception_ptr error) { DumpFinished(target, error); });
}

void TScanController::DumpFinished(const QString& target, std::exception_ptr error) {
  SetScanControls(false);
  W.mnuDumpMftFile->setEnabled(true);
  try {
    if (error) std::rethrow_exception(error);
  } catch (const TDumpCancelled&) {
    Scan.lblStatus->setText(QStringLiteral("MFT data dump canceled."));
    return;
  } catch (...) {
    const QString message = MessageOf(std::current_exception());
    Scan.lblStatus->setText(QStringLiteral("Error: ") + message);
    W.Ask(Note(QMessageBox::Critical, message));
    return;
  }
  Scan.lblStatus->setText(QStringLiteral("MFT data dump complete."));
  W.Ask(Note(QMessageBox::Information, QStringLiteral("MFT data dumped to file ") + target));
}

}  // namespace tarvelo
