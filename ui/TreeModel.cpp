/*
 * Answers the tree view's questions about columns, headings and cell attributes from the
 * TreeColumns table through the shared column helpers. The row count is zero, so index() finds no
 * valid cell and the view shows its headings alone.
 */
#include "TreeModel.h"

#include "ColumnTable.h"

namespace tarvelo {

QModelIndex TTreeModel::index(int row, int column, const QModelIndex& parent) const {
  return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex TTreeModel::parent(const QModelIndex&) const { return {}; }

int TTreeModel::rowCount(const QModelIndex&) const { return 0; }

int TTreeModel::columnCount(const QModelIndex&) const { return int(TreeColumns.size()); }

QVariant TTreeModel::data(const QModelIndex& index, int role) const {
  return index.isValid() ? ColumnCellData(TreeColumns, index.column(), role) : QVariant();
}

QVariant TTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return ColumnHeaderData(TreeColumns, section, orientation, role);
}

}  // namespace tarvelo
