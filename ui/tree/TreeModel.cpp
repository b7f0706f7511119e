#include "TreeModel.h"

#include "ColumnTable.h"
#include "DateTimeFormat.h"
#include "FormatSize.h"
#include "EntryNameText.h"
#include "RowPainting.h"

namespace tarvelo {

namespace {

QString NameOf(const TFileEntry& e) { return ToQString(e.NameView()); }

}  // namespace

TTreeModel::TTreeModel(QObject* parent) : QAbstractItemModel(parent) {
  SizeText = [](uint64_t bytes) { return FormatSize(bytes, TDisplayUnit::Dynamic); };
}

const TFolderModel TTreeModel::NoFolders;

void TTreeModel::Install(TFolderModel* folders, const TNTFS_FILES* engine) {
  beginResetModel();
  Folders = folders;
  Engine = engine;
  FoundBelowRoot = Nodes().Empty() ? 0 : Nodes().Entry(0)->TotalSize();
  endResetModel();
}

void TTreeModel::Clear() {
  beginResetModel();
  Folders = nullptr;
  Engine = nullptr;
  FoundBelowRoot = 0;
  endResetModel();
}

void TTreeModel::SortTree(int column, Qt::SortOrder order) {
  if (!Folders) return;
  if (Folders->Empty()) {
    Folders->Sort(column, order == Qt::DescendingOrder);
    return;
  }
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  Folders->Sort(column, order == Qt::DescendingOrder);
  // A node keeps its number; only its row changes.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& i : before) after.append(IndexOf(NodeOf(i), i.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TTreeModel::sort(int column, Qt::SortOrder order) { SortTree(column, order); }

uint32_t TTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<uint32_t>(index.internalId()) : TFolderModel::NoNode;
}

QModelIndex TTreeModel::IndexOf(uint32_t node, int column) const {
  if (node >= Nodes().Count()) return {};
  const int row = IsRoot(node) ? 0 : int(Nodes().Row(node));
  return createIndex(row, column, quintptr(node));
}

QModelIndex TTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= TreeColumnCount) return {};
  if (!parent.isValid()) return row == 0 && !Nodes().Empty() ? IndexOf(0, column) : QModelIndex();
  const uint32_t p = NodeOf(parent);
  if (parent.column() != 0 || uint32_t(row) >= Nodes().ChildCount(p)) return {};
  return createIndex(row, column, quintptr(Nodes().Child(p, uint32_t(row))));
}

QModelIndex TTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const uint32_t p = Nodes().Parent(NodeOf(child));
  return p == TFolderModel::NoNode ? QModelIndex() : IndexOf(p);
}

int TTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return Nodes().Empty() ? 0 : 1;
  return parent.column() == 0 ? int(Nodes().ChildCount(NodeOf(parent))) : 0;
}

bool TTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

int TTreeModel::columnCount(const QModelIndex&) const { return TreeColumnCount; }

double TTreeModel::Share(uint32_t node) const {
  // The root's own share is of its shown total: 100 %.
  const uint32_t parent = Nodes().Parent(node);
  const bool belowRoot = parent != TFolderModel::NoNode && IsRoot(parent);
  return ShareOf(*Nodes().Entry(node), Nodes().PercentBase(node)->TotalSize(), belowRoot ? FoundBelowRoot : 0);
}

TFolderMark TTreeModel::MarkOf(uint32_t node) const {
  if (node >= Nodes().Count() || Nodes().IsFileGroup(node)) return TFolderMark::None;
  const TFileEntry& e = *Nodes().Entry(node);
  if (!e.IsFolder()) return TFolderMark::None;
  if (e.Flags & FlagUnreadable) return TFolderMark::Unreadable;
  if (e.Flags & FlagNotScanned) return TFolderMark::NotScanned;
  return TFolderMark::None;
}

QString TTreeModel::MarkText(uint32_t node) const {
  switch (MarkOf(node)) {
    case TFolderMark::None: return {};
    case TFolderMark::NotScanned: return QStringLiteral("not scanned");
    case TFolderMark::Unreadable: break;
  }
  const QString text = QStringLiteral("could not be read");
  if (!Engine) return text;
  const auto reason = Engine->UnreadableReasons.find(Nodes().Entry(node));
  if (reason == Engine->UnreadableReasons.end() || reason->second.empty()) return text;
  return text + QStringLiteral(": ") + QString::fromLocal8Bit(reason->second);
}

QString TTreeModel::NameText(uint32_t node) const {
  const TFileEntry& e = *Nodes().Entry(node);
  const auto fullPath = [&] { return Engine ? QString::fromStdU16String(Engine->FullPath(&e)) : NameOf(e); };
  if (Nodes().IsFileGroup(node)) {
    const uint32_t n = e.DirectFiles();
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
    case colSize: return SizeText(e.TotalSize());
    case colFiles: return e.IsFolder() ? FormatCount(e.TotalFiles()) : QString();
    case colModified: return FormatModified(group ? Nodes().GroupModified(node) : e.Modified);
    case colAttributes: return group || !e.Parent ? QString() : AttributeLetters(e.Attributes);
    case colFolders: return e.IsFolder() ? FormatCount(e.TotalFolders()) : QString();
    case colItems: return e.IsFolder() ? FormatCount(uint64_t(e.TotalFiles()) + e.TotalFolders()) : QString();
    default: return {};
  }
}

QVariant TTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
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
