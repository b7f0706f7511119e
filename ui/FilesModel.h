#pragma once
// Model of the file list view (vstFiles): the largest files of the scan, filled by the search.
#include <QAbstractTableModel>

namespace tarvelo {

class TFilesModel : public QAbstractTableModel {
  Q_OBJECT
public:
  using QAbstractTableModel::QAbstractTableModel;
  // Drops every row (they point into the table of the scan being replaced).
  void Clear();
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

}  // namespace tarvelo
