#include "FilesModel.h"

#include "ColumnTable.h"

namespace tarvelo {

int TFilesModel::rowCount(const QModelIndex&) const { return 0; }

int TFilesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(FileColumns.size());
}

QVariant TFilesModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::TextAlignmentRole && index.isValid())
    return QVariant::fromValue(FileColumns[index.column()].Alignment | Qt::AlignVCenter);
  return {};
}

QVariant TFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(FileColumns[section].Text);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(FileColumns[section].Alignment | Qt::AlignVCenter);
  return {};
}

}  // namespace tarvelo
