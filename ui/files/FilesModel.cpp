/*
 * Feeds the view from a list of entry pointers and makes texts, shares and change marks on demand
 * through data and CellText. The pointers belong to the table behind Source, so SetRows replaces
 * both together, and Clear has to drop them before that table goes. sort reorders just the
 * pointers and moves the view's persistent indexes along with their entries.
 */
#include "FilesModel.h"

#include "ChangeMarks.h"
#include "ColumnTable.h"
#include "DateTimeFormat.h"
#include "FilesSort.h"
#include "FormatSize.h"
#include "RowPainting.h"
#include "SizeMeasures.h"

#include <unordered_map>

namespace tarvelo {

void TFilesModel::SetRows(const TNTFS_FILES* engine, TEntryList rows) {
  beginResetModel();
  Source = engine;
  Files = std::move(rows);
  Files.shrink_to_fit();
  endResetModel();
}

void TFilesModel::Clear() { SetRows(nullptr, {}); }

void TFilesModel::ShowChanges(std::shared_ptr<const TWindowComparison> changes) {
  Compared = std::move(changes);
  // An empty list has no last row to name (it would be row -1), so no signal goes out.
  if (!Files.empty()) emit dataChanged(index(0, 0), index(int(Files.size()) - 1, columnCount() - 1));
}

TFileEntry* TFilesModel::Entry(const QModelIndex& index) const {
  return index.isValid() && size_t(index.row()) < Files.size() ? Files[index.row()] : nullptr;
}

double TFilesModel::PercentOf(const TFileEntry* entry) const {
  return ShareOf(*entry, ReferenceTotal ? ReferenceTotal() : 0, FoundTotal ? FoundTotal() : 0);
}

QString TFilesModel::CellText(const TFileEntry* e, int column) const {
  switch (column) {
    case 0: {
      const std::u16string path = Source ? Source->FullPath(e) : std::u16string();
      return QString::fromUtf16(path.data(), qsizetype(path.size()));
    }
    case 1: return FormatPercent(PercentOf(e));
    case 2:
    case FileDiskColumn: {
      const auto size = SizeInMeasure(Source, *e, column == FileDiskColumn);
      if (!size) return {};
      return SizeText ? SizeText(*size) : FormatCount(*size);
    }
    case 3: return FormatModified(e->Modified);
    case 4:
      return e->OtherLinkName ? AttributeLetters(e->Attributes) + QStringLiteral(" hard link")
                              : AttributeLetters(e->Attributes);
    case FileChangeColumn:
      return ChangeText(
          ChangeOf(e).Bytes, SizeText ? SizeText : [](uint64_t b) { return FormatCount(b); });
    default: return {};
  }
}

int TFilesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(Files.size()); }

int TFilesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FileColumns.size()); }

QVariant TFilesModel::data(const QModelIndex& index, int role) const {
  const TFileEntry* e = Entry(index);
  if (!e) return {};
  if (role == Qt::DisplayRole) return CellText(e, index.column());
  if ((role == ChangeStateRole || role == ChangeGlyphRole) && Compared) {
    const TChangeState state = ChangeOf(e).State;
    return role == ChangeStateRole ? QString::fromLatin1(ChangeStateName(state)) : ChangeGlyph(state);
  }
  return ColumnCellData(FileColumns, index.column(), role);
}

QVariant TFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return ColumnHeaderData(FileColumns, section, orientation, role);
}

// Follows Qt's layout change protocol: announce, note the entry behind each persistent index,
// sort, then point the indexes at the new rows. If a selected entry moves from row 5 to row 2, its
// rowOf value goes from -1 to 2 and its index is rebuilt at row 2 in the same column.
void TFilesModel::sort(int column, Qt::SortOrder order) {
  if (!Source || column < 0 || column >= int(FileColumns.size())) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<const TFileEntry*> kept;
  std::unordered_map<const TFileEntry*, int> rowOf;
  // kept has one element per index and so runs parallel to before; rowOf holds an entry once, even
  // when several of its cells are kept.
  for (const QModelIndex& index : before) rowOf.emplace(kept.emplace_back(Entry(index)), -1);
  std::vector<uint64_t> keys;
  // Taken before the sort, because the keys match files by their present places. Left empty, they
  // make the sort use its own figure for the column.
  if (column == FileChangeColumn && Compared) keys = Compared->EntryKeys(Files);
  // With an empty stop check, TSortStopped cannot break off between the two layout signals.
  SortFileList(Files, *Source, column, order, {}, keys);
  // Only the rows that the view keeps (selection, current row) are looked for.
  if (!rowOf.empty())
    for (int row = 0; row < int(Files.size()); ++row)
      if (auto at = rowOf.find(Files[row]); at != rowOf.end()) at->second = row;
  QModelIndexList after;
  for (int i = 0; i < before.size(); ++i) after.append(index(rowOf[kept[i]], before[i].column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace tarvelo
