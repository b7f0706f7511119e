// The window's side of the Scan command: its controls' handlers, the header's sort, and what
// the views do when results go and come.
#include "TarveloMain.h"

namespace tarvelo {

void TfrmTarveloMain::cbDriveSelect() { Scan.btnScan->click(); }

void TfrmTarveloMain::btnScanClick() { Scanner->actScanExecute(Scan.btnScan); }

void TfrmTarveloMain::FormActivate() { Scanner->ScanCommandLineFolder(); }

void TfrmTarveloMain::vstHeaderClick(int column, Qt::SortOrder order) {
  // The header has set the column and direction: the first click on "Folder" and
  // "Attributes" ascends, on the others descends (the model's initial sort order); another
  // click on the same column reverses.
  TreeModel->SortTree(column, order);
}

void TfrmTarveloMain::pcPagesChange() {
  if (pcPages->currentWidget() == tsFiles) FileView->PageShown();
  if (pcPages->currentWidget() == tsTypes) TypesView->PageShown();
}

void TfrmTarveloMain::ReleaseViews() {
  Live->StopChangeNotifications();
  Compare->Release();
  FileView->Release();
  TypesView->Release();
  // Last: the file list's reset publishes the current row again, the tree's while it is shown.
  Selection->Forget();
}

void TfrmTarveloMain::ShowResults() {
  if (pcPages->currentWidget() == tsFiles) FileView->BuildFileList();
  if (pcPages->currentWidget() == tsTypes) TypesView->Build();
  ItemActions->ResultsShown();
  Compare->ResultsShown();
  Live->StartChangeNotifications();
}

}  // namespace tarvelo
