/*
 * Puts the nodes of a folder model and the gone items of a comparison into one range of index ids:
 * ids below the node count are nodes, and those from the count on are gone items. Rows, parents
 * and cell text are all worked out from that number. A comparison is accepted only after Install,
 * and a new Install or Clear drops it. Sorting reorders the folder model itself, then moves the
 * persistent indexes to their new rows by id.
 */
#include "TreeModel.h"

#include "ChangeMarks.h"
#include "ColumnTable.h"
#include "DateTimeFormat.h"
#include "FormatSize.h"
#include "EntryNameText.h"
#include "RowPainting.h"
#include "SizeMeasures.h"

namespace tarvelo {

namespace {

QString NameOf(const TFileEntry& e) { return ToQString(e.NameView()); }

}  // namespace

// A default is set because CellText calls SizeText untested, and an empty std::function throws
// when called.
TTreeModel::TTreeModel(QObject* parent) : QAbstractItemModel(parent) {
  SizeText = [](uint64_t bytes) { return FormatSize(bytes, TDisplayUnit::Dynamic); };
}

// One empty model shared by all trees: Nodes() can always return a reference, and a tree with
// nothing installed simply counts 0 nodes.
const TFolderModel TTreeModel::NoFolders;

void TTreeModel::Install(TFolderModel* folders, const TNTFS_FILES* engine) {
  beginResetModel();
  // The comparison and its keys go by the old nodes' numbers, which may mean other folders in the
  // new model.
  Compared = nullptr;
  ChangeKeys = {};
  Folders = folders;
  Engine = engine;
  // Nodes() reads Folders, so this has to come after the new pointer is set.
  FoundBelowRoot = Nodes().Empty() ? 0 : Nodes().Entry(0)->TotalSize();
  endResetModel();
}

// The pointers are dropped between the two reset calls, so when the views read the model again
// they find no rows.
void TTreeModel::Clear() {
  beginResetModel();
  Compared = nullptr;
  ChangeKeys = {};
  Folders = nullptr;
  Engine = nullptr;
  FoundBelowRoot = 0;
  endResetModel();
}

void TTreeModel::SortTree(int column, Qt::SortOrder order) {
  if (!Folders) return;
  // No row can move, so the views are told nothing, but the folder model is still handed the
  // column and order.
  if (Folders->Empty()) {
    Folders->Sort(column, order == Qt::DescendingOrder);
    return;
  }
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  if (column == TreeChangeColumn && Compared) {
    // Install, ShowChanges and TotalsChanged leave the keys empty, and an empty list cannot match
    // the count of a model with nodes, so clearing them is enough to have them made again here.
    if (ChangeKeys.size() != Folders->Count()) ChangeKeys = Compared->NodeKeys(*Folders);
    Folders->SortByKeys(ChangeKeys, column, order == Qt::DescendingOrder);
  } else if (SortsBySizeKeys(column)) {
    // Each size column by its own figure, ties as the size sort breaks them.
    std::vector<uint64_t> keys(Folders->Count());
    // Keys stand by node number, not by row. An entry whose size is not known in this measure
    // sorts as 0, though its cell stays blank.
    for (uint32_t node = 0; node < Folders->Count(); ++node)
      keys[node] = SizeInMeasure(Engine, *Folders->Entry(node), column == TreeDiskColumn).value_or(0);
    Folders->SortByKeys(keys, column, order == Qt::DescendingOrder, false);
  } else Folders->Sort(column, order == Qt::DescendingOrder);
  // A node keeps its number; only its row changes. Gone rows follow the children.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  // The old index still holds its row from before the sort, so only its id and column are used. If
  // node 7 moves from row 0 to row 3, its id stays 7 and IndexOf reads the new row. Qt pairs the
  // two lists by position, so each old index needs one entry here, even an invalid one.
  for (const QModelIndex& i : before) after.append(IndexOfId(i.internalId(), i.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool TTreeModel::SortsBySizeKeys(int column) const {
  if (column == TreeDiskColumn) return true;
  // Size needs keys only while the totals count space on disk and those sizes are known; otherwise
  // the folder model's own sort serves the column.
  return column == colSize && Engine && Engine->DiskSizesKnown && Engine->SizesOnDisk();
}

void TTreeModel::sort(int column, Qt::SortOrder order) { SortTree(column, order); }

void TTreeModel::ShowChanges(const TWindowComparison* changes) {
  if (changes == Compared) return;
  // Rows are added or taken after the children of folders: the rows of nodes stay as they are.
  emit layoutAboutToBeChanged();
  // Without folders the comparison is not taken: the ids of gone items start at the node count and
  // their rows hang below nodes.
  Compared = Folders ? changes : nullptr;
  ChangeKeys = {};
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  // A gone id counts in the old comparison's numbers and would name another item in the new one.
  // With 100 nodes, id 99 is kept, while id 100, gone item 0, becomes an invalid index.
  for (const QModelIndex& i : before)
    after.append(i.internalId() < Nodes().Count() ? i : QModelIndex());  // a gone row goes
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

uint32_t TTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() && index.internalId() < Nodes().Count() ? static_cast<uint32_t>(index.internalId())
                                                                 : TFolderModel::NoNode;
}

uint32_t TTreeModel::GoneOf(const QModelIndex& index) const {
  if (!index.isValid() || !Compared || index.internalId() < Nodes().Count()) return TWindowComparison::NoGone;
  // With 100 nodes, id 104 is gone item 4, provided the comparison has at least 5.
  const quintptr gone = index.internalId() - Nodes().Count();
  return gone < Compared->GoneRows() ? uint32_t(gone) : TWindowComparison::NoGone;
}

QModelIndex TTreeModel::IndexOfGone(uint32_t gone, int column) const {
  if (!Compared || gone >= Compared->GoneRows()) return {};
  const uint32_t parent = Compared->GoneParent(gone);
  // The gone items of one folder are numbered in a run. For a folder with 5 children whose first
  // gone item is 12, item 14 stands in row 5 + 2 = 7.
  const int row = int(Nodes().ChildCount(parent) + (gone - Compared->FirstGone(parent)));
  return createIndex(row, column, quintptr(Nodes().Count()) + gone);
}

QModelIndex TTreeModel::IndexOfId(quintptr id, int column) const {
  return id < Nodes().Count() ? IndexOf(uint32_t(id), column) : IndexOfGone(uint32_t(id - Nodes().Count()), column);
}

// Without a comparison a default TRowChange comes back, so CellText can ask for any node.
TRowChange TTreeModel::NodeChange(uint32_t node) const {
  return Compared && node < Nodes().Count() ? Compared->NodeChange(Nodes(), node) : TRowChange{};
}

QModelIndex TTreeModel::IndexOf(uint32_t node, int column) const {
  if (node >= Nodes().Count()) return {};
  // The root is a child of no folder, so its row is fixed at 0 instead of being looked up.
  const int row = IsRoot(node) ? 0 : int(Nodes().Row(node));
  return createIndex(row, column, quintptr(node));
}

QModelIndex TTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= TreeColumnCount) return {};
  // The invalid parent has a single row, the root.
  if (!parent.isValid()) return row == 0 && !Nodes().Empty() ? IndexOf(0, column) : QModelIndex();
  const uint32_t p = NodeOf(parent);
  // Only column 0 has children, the usual rule of Qt's tree models; rowCount keeps to it too.
  if (parent.column() != 0 || p == TFolderModel::NoNode) return {};
  const uint32_t children = Nodes().ChildCount(p);
  if (uint32_t(row) < children) return createIndex(row, column, quintptr(Nodes().Child(p, uint32_t(row))));
  // Row is at least children here, so the unsigned difference cannot wrap. With 5 children and 2
  // gone items, rows 5 and 6 exist and row 7 does not.
  if (!Compared || uint32_t(row) - children >= Compared->GoneCount(p)) return {};
  return createIndex(row, column, quintptr(Nodes().Count()) + Compared->FirstGone(p) + (uint32_t(row) - children));
}

QModelIndex TTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  if (const uint32_t gone = GoneOf(child); gone != TWindowComparison::NoGone)
    return IndexOf(Compared->GoneParent(gone));
  const uint32_t node = NodeOf(child);
  // The root's parent is NoNode, which becomes the invalid index and so ends a walk up the tree.
  const uint32_t p = node == TFolderModel::NoNode ? TFolderModel::NoNode : Nodes().Parent(node);
  return p == TFolderModel::NoNode ? QModelIndex() : IndexOf(p);
}

int TTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return Nodes().Empty() ? 0 : 1;
  const uint32_t node = NodeOf(parent);
  if (parent.column() != 0 || node == TFolderModel::NoNode) return 0;
  // Has to agree with index(), which must give a valid index for each row counted here.
  return int(Nodes().ChildCount(node) + (Compared ? Compared->GoneCount(node) : 0));
}

// A folder with no nodes left below it still counts as having children while it shows gone rows,
// and so keeps its arrow.
bool TTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

int TTreeModel::columnCount(const QModelIndex&) const { return TreeColumnCount; }

double TTreeModel::Share(uint32_t node) const {
  // The root's own share is of its shown total: 100 %.
  const uint32_t parent = Nodes().Parent(node);
  // The first test keeps IsRoot from being asked about NoNode, which is what the root itself has
  // as parent.
  const bool belowRoot = parent != TFolderModel::NoNode && IsRoot(parent);
  return ShareOf(*Nodes().Entry(node), Nodes().PercentBase(node)->TotalSize(), belowRoot ? FoundBelowRoot : 0);
}

// The order decides when several flags are set. Exclusion comes before the folder test, so that
// files can have it, and another file system is an excluded folder that the engine also lists.
// Unreadable wins over not scanned.
TFolderMark TTreeModel::MarkOf(uint32_t node) const {
  if (node >= Nodes().Count() || Nodes().IsFileGroup(node)) return TFolderMark::None;
  const TFileEntry& e = *Nodes().Entry(node);
  if (e.Flags & FlagExcluded) {
    const bool otherFileSystem = Engine && e.IsFolder() && Engine->OtherFileSystems.count(&e);
    return otherFileSystem ? TFolderMark::OtherFileSystem : TFolderMark::Excluded;
  }
  if (!e.IsFolder()) return TFolderMark::None;
  if (e.Flags & FlagUnreadable) return TFolderMark::Unreadable;
  if (e.Flags & FlagNotScanned) return TFolderMark::NotScanned;
  return TFolderMark::None;
}

QString TTreeModel::MarkText(uint32_t node) const {
  switch (MarkOf(node)) {
    case TFolderMark::None: return {};
    case TFolderMark::NotScanned: return QStringLiteral("not scanned");
    case TFolderMark::Excluded: return QStringLiteral("excluded");
    case TFolderMark::OtherFileSystem: {
      // at() throws for a missing key, but MarkOf gives this mark only when there is an engine and
      // it lists this very entry.
      const std::string& type = Engine->OtherFileSystems.at(Nodes().Entry(node));
      return type.empty() ? QStringLiteral("another file system, not read")
                          : QStringLiteral("another file system (%1), not read").arg(QString::fromStdString(type));
    }
    case TFolderMark::Unreadable: break;
  }
  const QString text = QStringLiteral("could not be read");
  if (!Engine) return text;
  const auto reason = Engine->UnreadableReasons.find(Nodes().Entry(node));
  if (reason == Engine->UnreadableReasons.end() || reason->second.empty()) return text;
  // The reason is decoded from the locale's encoding, while the file system's type above is read
  // as UTF-8.
  return text + QStringLiteral(": ") + QString::fromLocal8Bit(reason->second);
}

QString TTreeModel::NameText(uint32_t node) const {
  const TFileEntry& e = *Nodes().Entry(node);
  const auto fullPath = [&] { return Engine ? QString::fromStdU16String(Engine->FullPath(&e)) : NameOf(e); };
  if (Nodes().IsFileGroup(node)) {
    const uint32_t n = e.DirectFiles();
    // Both values go into one arg call, which fills the places in a single pass: a folder with %1
    // in its name is shown as it is.
    return (n == 1 ? QStringLiteral("[%1 File in %2]") : QStringLiteral("[%1 Files in %2]"))
        .arg(FormatCount(n), fullPath());
  }
  return e.Parent ? NameOf(e) : fullPath();
}

QString TTreeModel::CellText(uint32_t node, int column) const {
  const TFileEntry& e = *Nodes().Entry(node);
  const bool group = Nodes().IsFileGroup(node);
  switch (column) {
    case colFolder: return NameText(node);
    case colPercent: return FormatPercent(Share(node));
    case colSize:
    case TreeDiskColumn: {
      // An unknown size leaves the cell blank, so it does not read as 0 bytes.
      const auto size = SizeInMeasure(Engine, e, column == TreeDiskColumn);
      return size ? SizeText(*size) : QString();
    }
    case colFiles: return e.IsFolder() ? FormatCount(e.TotalFiles()) : QString();
    // A group's record is a copy of its folder, so its own Modified would be the folder's; the
    // folder model is asked for the group's date.
    case colModified: return FormatModified(group ? Nodes().GroupModified(node) : e.Modified);
    case colAttributes:
      if (group || !e.Parent) return {};
      return e.OtherLinkName ? AttributeLetters(e.Attributes) + QStringLiteral(" hard link")
                             : AttributeLetters(e.Attributes);
    case colFolders: return e.IsFolder() ? FormatCount(e.TotalFolders()) : QString();
    // The cast comes before the addition, so the sum is made in 64 bits.
    case colItems: return e.IsFolder() ? FormatCount(uint64_t(e.TotalFiles()) + e.TotalFolders()) : QString();
    case TreeChangeColumn: return ChangeText(NodeChange(node).Bytes, SizeText);
    default: return {};
  }
}

QString TTreeModel::GoneCellText(uint32_t gone, int column) const {
  // What the item was: its old name and figures; its share is of nothing now.
  const TFileEntry& e = Compared->GoneEntry(gone);
  switch (column) {
    case colFolder: return NameOf(e);
    case colPercent: return {};
    case TreeChangeColumn: return ChangeText(SignedChange(0, e.TotalSize()), SizeText);
    case colModified: return FormatModified(e.Modified);
    case colAttributes: return AttributeLetters(e.Attributes);
    default: break;
  }
  if (column == colSize) return SizeText(e.TotalSize());
  if (!e.IsFolder()) return {};
  return FormatCount(column == colFiles     ? e.TotalFiles()
                     : column == colFolders ? e.TotalFolders()
                                            : uint64_t(e.TotalFiles()) + e.TotalFolders());
}

QVariant TTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Gone rows have to be dealt with first, as NodeOf gives NoNode for them and the test further
  // down would return nothing.
  if (const uint32_t gone = GoneOf(index); gone != TWindowComparison::NoGone) {
    if (role == Qt::DisplayRole) return GoneCellText(gone, index.column());
    // Says in words what the strike-through shows to the eye, once per row, in the Folder column.
    if (role == Qt::AccessibleTextRole)
      return (index.column() == colFolder ? QStringLiteral("gone: ") : QString()) + GoneCellText(gone, index.column());
    if (role == ChangeStateRole) return QString::fromLatin1(ChangeStateName(TChangeState::Gone));
    if (role == ChangeGlyphRole) return ChangeGlyph(TChangeState::Gone);
    return ColumnCellData(TreeColumns, index.column(), role);
  }
  if (role == ChangeStateRole || role == ChangeGlyphRole) {
    // Without a comparison the roles give no value at all, which differs from the state of an
    // unchanged row.
    if (!Compared || NodeOf(index) == TFolderModel::NoNode) return {};
    const TChangeState state = NodeChange(NodeOf(index)).State;
    return role == ChangeStateRole ? QString::fromLatin1(ChangeStateName(state)) : ChangeGlyph(state);
  }
  if (NodeOf(index) == TFolderModel::NoNode) return {};
  if (role == Qt::AccessibleTextRole && index.column() == TreeChangeColumn && Compared) {
    const TRowChange change = NodeChange(NodeOf(index));
    return QString::fromLatin1(ChangeStateName(change.State)) + QLatin1Char(' ') + ChangeText(change.Bytes, SizeText);
  }
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return CellText(NodeOf(index), index.column());
  if (role == Qt::ToolTipRole) {
    const QString mark = MarkText(NodeOf(index));
    return mark.isEmpty() ? QVariant() : QVariant(mark);
  }
  return ColumnCellData(TreeColumns, index.column(), role);
}

QVariant TTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return ColumnHeaderData(TreeColumns, section, orientation, role);
}

}  // namespace tarvelo
