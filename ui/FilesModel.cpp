/*
 * Presents a table with columns and captions but no rows, answering for cells and headers from
 * FileColumns.
 */
#include "FilesModel.h"

#include "ColumnTable.h"

namespace tarvelo {

void TFilesModel::Clear() {
  // The reset makes attached views drop the indexes they hold.
  beginResetModel();
  endResetModel();
}

int TFilesModel::rowCount(const QModelIndex&) const { return 0; }

int TFilesModel::columnCount(const QModelIndex& parent) const {
  // Cells have no children, hence no columns below them.
  return parent.isValid() ? 0 : int(FileColumns.size());
}

QVariant TFilesModel::data(const QModelIndex& index, int role) const {
  return index.isValid() ? ColumnCellData(FileColumns, index.column(), role) : QVariant();
}

QVariant TFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return ColumnHeaderData(FileColumns, section, orientation, role);
}

}  // namespace tarvelo
