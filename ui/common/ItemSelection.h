#pragma once
// The item the user has made current, shared by the views and the commands that follow it. The
// tree and the file view keep their own row selections; the view on the shown page publishes its
// current row here, so what follows the selection (the item actions, a view that highlights the
// item) asks this one object instead of each view. The item is an entry of the results' table
// (a file group's record for a group row) and, for a row of the folder model, its node.
#include "FolderModel.h"

#include <QObject>

namespace tarvelo {

// The view whose current row the selection holds: none on a page without one (About).
enum class TItemView { None, Tree, Files };

class TItemSelection : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  TItemView View() const { return Source; }
  TFileEntry* Entry() const { return Current; }  // none: the view has no current row
  uint32_t Node() const { return CurrentNode; }  // NoNode outside the folder model
  // Publishes view's current item; Changed when anything differs.
  void Set(TItemView view, TFileEntry* entry, uint32_t node = TFolderModel::NoNode);
  // The results go: the item is forgotten (before the table it points into), the view stays.
  void Forget() { Set(Source, nullptr); }

signals:
  void Changed();

private:
  TItemView Source = TItemView::None;
  TFileEntry* Current = nullptr;
  uint32_t CurrentNode = TFolderModel::NoNode;
};

}  // namespace tarvelo
