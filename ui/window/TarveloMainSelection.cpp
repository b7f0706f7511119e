// The shared selection: the view on the shown page publishes its current row to it.
#include "TarveloMain.h"

namespace tarvelo {

void TfrmTarveloMain::FollowCurrentItems() {
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(vst), static_cast<QAbstractItemView*>(vstFiles)})
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmTarveloMain::PublishCurrentItem);
  // A reset takes a view's current row without reporting it.
  connect(TreeModel, &QAbstractItemModel::modelReset, this, &TfrmTarveloMain::PublishCurrentItem);
  connect(FilesModel, &QAbstractItemModel::modelReset, this, &TfrmTarveloMain::PublishCurrentItem);
  connect(pcPages, &QTabWidget::currentChanged, this, &TfrmTarveloMain::PublishCurrentItem);
  PublishCurrentItem();
}

void TfrmTarveloMain::PublishCurrentItem() {
  // Only the shown page's view counts, as for the item actions: a row that changes in a hidden
  // view (its list built again) is published when its page is shown.
  const QWidget* page = pcPages->currentWidget();
  if (page == tsTree) {
    const uint32_t node = TreeModel->NodeOf(vst->currentIndex());
    Selection->Set(TItemView::Tree, node == TFolderModel::NoNode ? nullptr : TreeModel->Nodes().Entry(node), node);
  } else if (page == tsFiles) {
    Selection->Set(TItemView::Files, FilesModel->Entry(vstFiles->currentIndex()));
  } else {
    Selection->Set(TItemView::None, nullptr);
  }
}

}  // namespace tarvelo
