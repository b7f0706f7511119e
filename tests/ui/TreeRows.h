#pragma once
// Rows of the window's folder tree found by their names, and selected as a user would.
#include "WindowProbe.h"

#include <QStringList>

namespace tarvelo {

// The row of a path below the root, name by name; "[" stands for a folder's file group.
// An empty list is the root's row; invalid when a name is not there.
inline QModelIndex TreeRow(const TWindowProbe& window, const QStringList& names) {
  QModelIndex at = window.TreeModel()->RootIndex();
  for (const QString& name : names) {
    const QModelIndex parent = at;
    at = {};
    for (int row = 0; row < window.TreeModel()->rowCount(parent); ++row) {
      const QModelIndex child = window.TreeModel()->index(row, 0, parent);
      const QString text = child.data().toString();
      if (name == QLatin1String("[") ? text.startsWith(name) : text == name) at = child;
    }
    if (!at.isValid()) return {};
  }
  return at;
}

// The node of a child of the root by name, or NoNode.
inline uint32_t ChildNamed(const TWindowProbe& window, const QString& name) {
  TTreeModel* model = window.TreeModel();
  const QModelIndex root = model->RootIndex();
  for (int row = 0; row < model->rowCount(root); ++row) {
    const uint32_t node = model->NodeOf(model->index(row, 0, root));
    if (model->NameText(node) == name) return node;
  }
  return TFolderModel::NoNode;
}

// Exactly these rows selected.
inline void SelectRows(const TWindowProbe& window, const QList<QStringList>& rows) {
  window.vst()->selectionModel()->clearSelection();
  for (const QStringList& names : rows) {
    const QModelIndex index = TreeRow(window, names);
    if (!index.isValid()) qWarning() << "no row" << names;
    window.vst()->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

}  // namespace tarvelo
