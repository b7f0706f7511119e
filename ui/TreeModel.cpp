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
  if (role == Qt::TextAlignmentRole && index.isValid())
    return QVariant::fromValue(TreeColumns[index.column()].Alignment | Qt::AlignVCenter);
  return {};
}

QVariant TTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(TreeColumns[section].Text);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(TreeColumns[section].Alignment | Qt::AlignVCenter);
  return {};
}

}  // namespace tarvelo
