/*
 * Turns finished statistics into item rows for the types and ages lists. Small helpers make the
 * cells, each with a sort key apart from its text, so numbers sort as numbers. Size and share
 * cells have no text of their own, as the delegate draws them from their roles. Both SetRows
 * methods remove the old rows first and hand the new items to the model, which then owns them.
 */
#include "TypesModel.h"

#include "FormatSize.h"
#include "StatsDelegate.h"
#include "StatsRoles.h"

#include <array>

namespace tarvelo {

namespace {

// An empty scope has a total of 0 and gives shares of 0 instead of a division by zero.
double Share(uint64_t size, uint64_t total) { return total ? double(size) / double(total) : 0.0; }

// The key is what the model compares. Compared as text, "10" would come before "9".
QStandardItem* TextItem(const QString& text, const QVariant& sortKey) {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  item->setData(sortKey, SortRole);
  return item;
}

QStandardItem* NumberItem(uint64_t value) {
  QStandardItem* item = TextItem(FormatCount(value), QVariant::fromValue<qulonglong>(value));
  item->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
  return item;
}

QStandardItem* SizeItem(uint64_t size) {
  QStandardItem* item = TextItem(QString(), QVariant::fromValue<qulonglong>(size));
  item->setData(QVariant::fromValue<qulonglong>(size), SizeRole);
  item->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
  return item;
}

QStandardItem* ShareItem(uint64_t size, uint64_t total) {
  // Sorts by size, which gives the same order as the share because the rows have one total in
  // common.
  QStandardItem* item = TextItem(QString(), QVariant::fromValue<qulonglong>(size));
  item->setData(Share(size, total), ShareRole);
  return item;
}

QString ExtensionCaption(const std::u16string& extension) {
  return extension.empty() ? QStringLiteral("(none)") : QString::fromStdU16String(extension);
}

// The cells of one type row (a kind's or an extension's).
QList<QStandardItem*> TypeCells(QStandardItem* name, const QString& kind, TFileCategory category, uint64_t files,
                                uint64_t size, uint64_t total, const QString& largest) {
  // The order of the cells has to follow TTypesColumn, as the views and the sorting address
  // columns by those numbers.
  QList<QStandardItem*> cells{name,           TextItem(kind, kind),   NumberItem(files),
                              SizeItem(size), ShareItem(size, total), TextItem(largest, largest)};
  // Set on each cell, not just the name, because the delegate asks the share cell itself for its
  // bar's colour.
  for (QStandardItem* cell : cells) cell->setData(int(category), CategoryRole);
  name->setData(KindColour(int(category)), Qt::DecorationRole);
  return cells;
}

QStringList Headers(std::initializer_list<const char*> captions) {
  QStringList headers;
  for (const char* caption : captions) headers << QString::fromLatin1(caption);
  return headers;
}

}  // namespace

TTypesModel::TTypesModel(QObject* parent) : QStandardItemModel(parent) {
  // Without this the model would sort by the displayed text, which is empty for sizes and shares.
  setSortRole(SortRole);
  setHorizontalHeaderLabels(Headers({"Type", "Kind", "Files", "Size", "Share", "Largest File"}));
}

// Rows only: a reset of the whole model would give the header back its first widths and
// show the columns the user (or the grouping) hid.
void TTypesModel::Clear() { removeRows(0, rowCount()); }

void TTypesModel::SetRows(const TStatisticsResult& result, bool grouped) {
  Clear();
  const TFileStatistics& s = result.Statistics;
  struct TKindSum {
    uint64_t Files = 0, Size = 0;
    size_t Largest = SIZE_MAX;  // the type row of the kind's largest file
    QList<QList<QStandardItem*>> Rows;
  };
  std::array<TKindSum, FileCategoryCount> kinds;
  std::vector<int> order;  // of the kinds, as their first (largest) type row comes
  QStandardItem* root = invisibleRootItem();
  for (size_t i = 0; i < s.Types.size(); ++i) {
    const TTypeRow& t = s.Types[i];
    auto* name = TextItem(ExtensionCaption(t.Extension), ExtensionCaption(t.Extension));
    // Set even for an empty extension, so such a row still differs from a kind's row, which lacks
    // the role.
    name->setData(QString::fromStdU16String(t.Extension), ExtensionRole);
    QList<QStandardItem*> cells = TypeCells(name, QString::fromLatin1(CategoryCaption(t.Category)), t.Category, t.Files,
                                            t.Size, s.Size, result.LargestPaths[i]);
    if (!grouped) {
      root->appendRow(cells);
      continue;
    }
    // Grouped rows are collected first and attached after the loop, when the sums for the kind's
    // own row are known. The category serves as index and has to be below FileCategoryCount.
    TKindSum& k = kinds[size_t(t.Category)];
    if (k.Rows.isEmpty()) order.push_back(int(t.Category));
    k.Files += t.Files;
    k.Size += t.Size;
    const TTypeRow* largest = k.Largest == SIZE_MAX ? nullptr : &s.Types[k.Largest];
    // Only rows with a largest file are ever stored in k.Largest, so the second dereference needs
    // no test. On equal sizes the earlier row stays.
    if (t.Largest && (!largest || t.Largest->Size() > largest->Largest->Size())) k.Largest = i;
    k.Rows.append(cells);
  }
  if (!grouped) return;
  // This order is provisional. A kind with one extension of 40 comes before one with 30 and 20,
  // but the final sort puts the sum of 50 first.
  for (const int c : order) {
    const TKindSum& k = kinds[size_t(c)];
    const auto category = TFileCategory(c);
    const QString caption = QString::fromLatin1(CategoryCaption(category));
    auto* name = TextItem(caption, caption);
    name->setData(true, GroupRole);
    const QString largest = k.Largest == SIZE_MAX ? QString() : result.LargestPaths[k.Largest];
    QList<QStandardItem*> cells = TypeCells(name, QString(), category, k.Files, k.Size, s.Size, largest);
    // The children hang on the first column's item, the one under which a tree view looks for
    // them.
    for (const QList<QStandardItem*>& row : k.Rows) name->appendRow(row);
    root->appendRow(cells);
  }
  // The kinds in the order of their summed sizes; within each the order stays the statistics'.
  sort(tcSize, Qt::DescendingOrder);
}

TAgesModel::TAgesModel(QObject* parent) : QStandardItemModel(parent) {
  setSortRole(SortRole);
  setHorizontalHeaderLabels(Headers({"Modified", "Files", "Size", "Share"}));
}

void TAgesModel::Clear() { removeRows(0, rowCount()); }

void TAgesModel::SetRows(const TFileStatistics& s) {
  Clear();
  const auto group = [&](const char* caption, const std::vector<TAgeRow>& rows, int order) {
    // The group's sort key is its given number, so the groups keep their order under an ascending
    // sort by the first column, whatever their captions.
    auto* name = TextItem(QString::fromLatin1(caption), order);
    name->setData(true, GroupRole);
    // The factor 13 leaves room for months 0 to 12: December 2023 gives 26311 and January 2024
    // gives 26313. With 12, December would share its key with month 0 of the next year.
    for (const TAgeRow& row : rows) {
      // Periods sort by time, the unknown time before every other.
      const int key = row.Year * 13 + row.Month;
      name->appendRow({TextItem(QString::fromStdString(PeriodText(row)), key), NumberItem(row.Files),
                       SizeItem(row.Size), ShareItem(row.Size, s.Size)});
    }
    // Each group is summed by itself, but its share is of the same overall total as that of its
    // rows.
    uint64_t files = 0, size = 0;
    for (const TAgeRow& row : rows) files += row.Files, size += row.Size;
    invisibleRootItem()->appendRow({name, NumberItem(files), SizeItem(size), ShareItem(size, s.Size)});
  };
  group("By year", s.Years, 0);
  group("Last 12 months", s.Months, 1);
}

}  // namespace tarvelo
