// The selection summary: the drive or folder of the selected drive-box item and its space.
#include "ScanController.h"

#include "DriveCombo.h"
#include "FormatSize.h"
#include "LocalPath.h"

namespace tarvelo {

namespace {

// What the results still hold: a root removed from the disk keeps its figures in its row,
// struck out, like everything else deleted, but holds nothing any more.
uint64_t HeldBy(const TFileEntry& root) { return root.Deleted ? 0 : root.TotalSize(); }

}  // namespace

void TScanController::UpdateSelectionSummary() {
  const QString na = QStringLiteral("n/a");
  const int item = Scan.cbDrive->currentIndex();
  const std::optional<TDriveItem> drive = DriveItemAt(Scan.cbDrive, item);
  const bool folderItem = DriveItemValue(Scan.cbDrive, item) == DriveValueFolder;
  Scan.lblNotFound->hide();
  if (drive) {
    const QString text = QLatin1Char('[') + drive->MountPoint + QLatin1Char(']');
    Scan.lblDrive->setText(text);
    Scan.lblDriveSerial->setText(drive->DisplayName);
    ShowDriveSpace(drive->MountPoint);
    return;
  }
  // The file item names the file whose results are shown.
  const bool fileResults = !folderItem && ScanEngine && ResultsReady;
  Scan.lblDrive->setText(folderItem ? QStringLiteral("<Dir>") : fileResults ? QStringLiteral("<File>") : na);
  Scan.lblDriveSerial->setText(folderItem ? ScanRoot : fileResults ? PathText(ScanEngine->SourcePath) : na);
  if (folderItem) {
    // A drive scanned as a folder keeps its drive figures.
    const std::optional<TDriveItem> scanned = DriveItemAt(Scan.cbDrive, DriveItemForPath(Scan.cbDrive, ScanRoot));
    if (scanned) return ShowDriveSpace(scanned->MountPoint);
  }
  Scan.lblTotalSpace->setText(na);
  Scan.lblSpaceUsed->setText(RootEntry ? W.SizeText(HeldBy(*RootEntry)) : na);
  Scan.lblSpaceUsedPerc->clear();
  Scan.lblSpaceFree->setText(na);
  Scan.lblSpaceFreePerc->clear();
}

void TScanController::ShowDriveSpace(const QString& mountPoint) {
  const TDiskSpace space = Services.DiskSpace(mountPoint);
  const uint64_t total = space.Total;
  uint64_t free = space.Free;
  // With results, what they leave of the volume; scanned sizes can exceed it (sparse and
  // compressed files, hard links counted per name).
  if (RootEntry) free = total > HeldBy(*RootEntry) ? total - HeldBy(*RootEntry) : 0;
  if (total == 0) free = 0;
  free = std::min(free, total);
  Scan.lblTotalSpace->setText(W.SizeText(total));
  Scan.lblSpaceUsed->setText(W.SizeText(total - free));
  ShowNotFound(space);
  Scan.lblSpaceFree->setText(W.SizeText(free));
  if (total == 0) {
    Scan.lblSpaceUsedPerc->setText(QStringLiteral("n/a"));
    Scan.lblSpaceFreePerc->setText(QStringLiteral("n/a"));
    return;
  }
  Scan.lblSpaceUsedPerc->setText(FormatShare(double(total - free) / double(total) * 100.0));
  Scan.lblSpaceFreePerc->setText(FormatShare(double(free) / double(total) * 100.0));
}

void TScanController::ShowNotFound(const TDiskSpace& space) {
  // Of a drive's results with sizes on disk: the used space that the system reports and the
  // entries do not take (metadata, folders that could not be read, what the scan left out).
  Scan.lblNotFound->hide();
  if (!RootEntry || !DriveResults || !ScanEngine || !ScanEngine->DiskSizesKnown || space.Total == 0) return;
  if (DriveItemForPath(Scan.cbDrive, ScanRoot) != Scan.cbDrive->currentIndex()) return;
  const uint64_t used = space.Total > space.Free ? space.Total - space.Free : 0;
  // The root row shows the used space: what was found is kept aside in the measure in use.
  const uint64_t found = ScanEngine->SizesOnDisk() ? W.TreeModel->RootFound() : ScanEngine->DiskSize(RootEntry);
  Scan.lblNotFound->setText(QStringLiteral("Not found in scan: ") + W.SizeText(used > found ? used - found : 0));
  Scan.lblNotFound->show();
}

}  // namespace tarvelo
