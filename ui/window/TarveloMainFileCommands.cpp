// "Save File List" (the whole table into files.txt) and "Dump MFT File" (a drive's MFT into a
// dump file, on a thread of its own like a scan).
#include "TarveloMain.h"

#include "DriveCombo.h"
#include "DumpWriter.h"
#include "ErrorReporting.h"
#include "Export.h"
#include "LocalPath.h"
#include "SafeWriter.h"
#include "platform/OsError.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tarvelo {

namespace {

// A message box with an OK button.
TMessage Note(QMessageBox::Icon icon, const QString& text) {
  // Only the icon and the text are set; the other fields keep their defaults.
  TMessage message;
  message.Icon = icon;
  message.Text = text;
  return message;
}

}  // namespace

void TfrmTarveloMain::SaveFileList1Click() {
  // Without results there is nothing to list, and no file is touched.
  if (!ScanEngine) return;
  // Beside the settings file, which users can write (the program's folder may be a system one).
  const QString path = QFileInfo(Context.IniFileName).absoluteDir().filePath(QStringLiteral("files.txt"));
  // Opening, writing and committing share one handler, so a failure at any of these steps ends in
  // the same critical box and skips the success message.
  try {
    TSafeWriter out(PathBytes(path));
    // A false result is turned into an exception carrying the writer's error, so it leaves before
    // Commit like any other failure.
    if (!WriteFileList(*ScanEngine, out.Stream(), [this](int percent) { Scan.ProgressBar1->setValue(percent); }))
      throw TEngineError("Cannot write " + PathBytes(path) + ": " + out.WriteError().Text());
    // Reached only when the whole list was written.
    out.Commit();
  } catch (const std::exception& e) {
    Ask(Note(QMessageBox::Critical, QString::fromUtf8(e.what())));
    return;
  }
  Ask(Note(QMessageBox::NoIcon, QStringLiteral("files.txt created")));
}

// Returns the chosen path, or an empty string when the user cancels, which the caller takes as
// giving up. A SaveDumpFile callback in the context replaces the dialog.
QString TfrmTarveloMain::SaveDialog1() {
  if (Context.SaveDumpFile) return Context.SaveDumpFile(this);
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Added to a name typed without a suffix: "disk" becomes "disk.MFT".
  dialog.setDefaultSuffix(QStringLiteral("MFT"));
  dialog.setNameFilters({QStringLiteral("MFT Files (*.MFT)"), QStringLiteral("All Files (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void TfrmTarveloMain::DumpMFTFile1Click() {
  // A scan and a dump exclude each other, and a second dump cannot start beside the first.
  if (ScanJob->Running() || DumpJob->Running()) return;
  const int item = Scan.cbDrive->currentIndex();
  const std::optional<TDriveItem> drive = DriveItemAt(Scan.cbDrive, item);
  // With a drive selected that very volume is tested, otherwise the rights in general. So with no
  // drive and no rights the user is first told about the rights, and with rights about the drive.
  if (!(drive ? Context.CanDumpVolume(*drive) : Context.IsRunningAsAdmin(true))) {
    Ask(Note(QMessageBox::Warning, QStringLiteral("Please restart Tarvelo as Administrator to dump the MFT file")));
    return;
  }
  if (!drive || DriveItemValue(Scan.cbDrive, item) != DriveValueMft) {
    Ask(Note(QMessageBox::Warning, QStringLiteral("Please select an NTFS formatted drive.")));
    return;
  }
  // Asked last, so nobody picks a file for a dump that cannot start.
  const QString target = SaveDialog1();
  if (target.isEmpty()) return;

  Scan.lblStatus->setText(QStringLiteral("Dumping MFT file, please wait..."));
  Scan.ProgressBar1->setRange(0, 100);
  Scan.ProgressBar1->setValue(0);
  ProgressThrottle = {};
  // Locked before the job starts; DumpFinished undoes this and the disabled menu entry.
  SetScanControls(true);
  Menu.DumpMFTFile1->setEnabled(false);
  // Converted here and copied into the job, which outlives this function.
  const std::string device = PathBytes(drive->Device), file = PathBytes(target);
  DumpJob->Start(
      [this, device, file](TBackgroundJob& job) {
        TDumpHooks hooks;
        hooks.Progress = [&](uint64_t written, uint64_t total) {
          if (DumpProgressHook) DumpProgressHook(written);
          // For example, 50 of 200 bytes gives 25. A total of 0 counts as finished, which also
          // avoids dividing by zero.
          job.PostProgress(total ? int(written * 100 / total) : 100);
        };
        hooks.Cancelled = [&] { return job.Cancelled(); };
        DumpMftFile(device, file, hooks);
      },
      [this, target](std::exception_ptr error) { DumpFinished(target, error); });
}

// Restores the controls before anything else, so every way out, including one that waits on a
// message box, leaves them usable.
void TfrmTarveloMain::DumpFinished(const QString& target, std::exception_ptr error) {
  SetScanControls(false);
  Menu.DumpMFTFile1->setEnabled(true);
  try {
    // Rethrown to sort it by type: a cancellation only changes the status line, any other error
    // also opens a box, and a null pointer means success.
    if (error) std::rethrow_exception(error);
  } catch (const TDumpCancelled&) {
    Scan.lblStatus->setText(QStringLiteral("MFT data dump canceled."));
    return;
  } catch (...) {
    const QString message = MessageOf(std::current_exception());
    Scan.lblStatus->setText(QStringLiteral("Error: ") + message);
    Ask(Note(QMessageBox::Critical, message));
    return;
  }
  Scan.lblStatus->setText(QStringLiteral("MFT data dump complete."));
  Ask(Note(QMessageBox::Information, QStringLiteral("MFT data dumped to file ") + target));
}

}  // namespace tarvelo
