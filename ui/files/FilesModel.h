#pragma once
// Model of the file list view (vstFiles): the listed files of the scan's table, one row each.
// It holds only the entries; every cell's text is made when it is asked for.
#include "ScanEngine.h"
#include "WindowComparison.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>

namespace tarvelo {

class TFilesModel : public QAbstractTableModel {
  Q_OBJECT
public:
  using QAbstractTableModel::QAbstractTableModel;

  // What the texts depend on beside the entries: the display unit, and the total that counts
  // as 100 % (the scan root's), or FoundTotal, the sum of what the scan found below the root,
  // where that is larger (a drive's root shows the volume's used space).
  std::function<QString(uint64_t bytes)> SizeText;
  std::function<uint64_t()> ReferenceTotal;
  std::function<uint64_t()> FoundTotal;

  // Replaces the rows in one reset; the entries belong to engine's table.
  void SetRows(const TNTFS_FILES* engine, TEntryList rows);
  void Clear();
  TFileEntry* Entry(const QModelIndex& index) const;
  const TNTFS_FILES* Engine() const { return Source; }
  const TEntryList& Rows() const { return Files; }

  // The comparison whose changes the Change column shows, or none; it belongs to the rows'
  // table, and is taken away before that goes.
  void ShowChanges(std::shared_ptr<const TWindowComparison> changes);
  const std::shared_ptr<const TWindowComparison>& Changes() const { return Compared; }
  TRowChange ChangeOf(const TFileEntry* entry) const { return Compared ? Compared->EntryChange(entry) : TRowChange{}; }

  // As the tree's shares: 0 for a deleted file.
  double PercentOf(const TFileEntry* entry) const;
  QString CellText(const TFileEntry* entry, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The list's order by a column (the orders of FilesSort.h); selected rows stay selected.
  void sort(int column, Qt::SortOrder order) override;

private:
  const TNTFS_FILES* Source = nullptr;
  TEntryList Files;
  std::shared_ptr<const TWindowComparison> Compared;
};

}  // namespace tarvelo
