// Switching the results shown between apparent sizes and sizes on disk.
#include "FileGroupSizes.h"
#include "KeptDeletions.h"
#include "ScanController.h"
#include "TreeModel.h"
#include "TreeOrder.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeView>

namespace tarvelo {

void TScanController::MeasureSizes(bool onDisk) {
  SizesOnDisk = onDisk;
  if (!ScanEngine || !ResultsReady || ScanJob->Running() || ScanEngine->SizesOnDisk() == onDisk) return;
  if (!ScanEngine->DiskSizesKnown) {
    Scan.lblStatus->setText(QStringLiteral("These results have no sizes on disk: scan again for them"));
    return;
  }
  RebuildTree([this, onDisk] { ScanEngine->MeasureSizes(onDisk); });
}

void TScanController::CountLinks(bool once) {
  LinksOnce = once;
  if (!ScanEngine || !ResultsReady || ScanJob->Running()) return;
  if (once && !ScanEngine->NumberedByRecord && !ScanEngine->LinksKnown) {
    Scan.lblStatus->setText(QStringLiteral("These results do not tell which names are links of one file"));
    return;
  }
  RebuildTree([this, once] {
    if (once) ScanEngine->CountLinksOnce();
    else ScanEngine->CountLinksEach();
  });
}

void TScanController::RebuildTree(const std::function<void()>& change) {
  // The tree's model holds the sibling order by size: it is built again, as after a scan, once
  // everything that points into it has let go. Items deleted since the scan stay deleted.
  TFileEntry* root = RootEntry;
  const TKeptDeletions deletions(*ScanEngine, *FolderModel);
  emit Releasing();
  W.TreeModel->Clear();
  ResultsReady = false;
  FolderModel.reset();
  change();
  SortTreeOrder(ScanEngine->Entries);
  const QHeaderView* header = W.vst->header();
  FolderModel = std::make_unique<TFolderModel>();
  FolderModel->Build(ScanEngine->Entries, root);
  SumFileGroupOtherSizes(*FolderModel, *ScanEngine);
  deletions.Restore(*ScanEngine, *FolderModel);
  FolderModel->Sort(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::DescendingOrder);
  LoadTree();
  RootEntry = root;
  ShowVolumeUsedSpace();
  UpdateSelectionSummary();
  emit ResultsShown();
}

}  // namespace tarvelo
