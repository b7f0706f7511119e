/*
 * Keeps the one published item, dropping the node whenever the entry is null, and signals real
 * changes only.
 */
#include "ItemSelection.h"

namespace tarvelo {

void TItemSelection::Set(TItemView view, TFileEntry* entry, uint32_t node) {
  if (!entry) node = TFolderModel::NoNode;
  if (view == Source && entry == Current && node == CurrentNode) return;
  Source = view;
  Current = entry;
  CurrentNode = node;
  emit Changed();
}

}  // namespace tarvelo
