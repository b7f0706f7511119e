#pragma once
// Model of the folder tree view (vst) over the folder model of a scan, which the scan's results
// own: the internal id of an index is its node, so parent, row and row count are O(1) and no
// object exists per node. The display text of every cell is made on request, the same text the
// delegate paints.
#include "ScanEngine.h"
#include "FolderModel.h"

#include <QAbstractItemModel>
#include <functional>

namespace tarvelo {

// What a folder's row says of contents that are missing rather than empty: none, never listed
// because a cancel came first, or unreadable. The Folder column paints a glyph for a mark; its
// text is the row's tooltip.
enum class TFolderMark { None, NotScanned, Unreadable };

inline constexpr int TreeColumnCount = FolderColumnCount;

class TTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  using TSizeText = std::function<QString(uint64_t bytes)>;

  explicit TTreeModel(QObject* parent = nullptr);

  // Shows the nodes of folders, built from engine's table. Both outlive the tree's use of them:
  // Clear comes before either goes.
  void Install(TFolderModel* folders, const TNTFS_FILES* engine);
  // Lets go of the folder model: no rows.
  void Clear();
  // Sorts all levels of the folder model by column; the views keep their expanded rows and
  // selection.
  void SortTree(int column, Qt::SortOrder order);

  // The folder model shown, or an empty one.
  const TFolderModel& Nodes() const { return Folders ? *Folders : NoFolders; }
  uint32_t NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(uint32_t node, int column = 0) const;
  QModelIndex RootIndex() const { return IndexOf(0); }

  // The text of a cell as painted: a folder's name, the share, size, counts, time, attributes.
  QString CellText(uint32_t node, int column) const;
  // The text of the Folder column: the root's full path, a group's "[n Files in path]", or the
  // name.
  QString NameText(uint32_t node) const;
  // The share in percent that node takes of its parent's total (the root's of its own).
  double Share(uint32_t node) const;
  // The sum of what the scan found below the root, which the root's children take their shares
  // of where it exceeds what the root shows (a drive's used space). The root's total when the
  // nodes are installed; the window keeps it current while it shows another figure there.
  uint64_t RootFound() const { return FoundBelowRoot; }
  void SetRootFound(uint64_t bytes) { FoundBelowRoot = bytes; }
  bool IsRoot(uint32_t node) const { return Nodes().Parent(node) == TFolderModel::NoNode; }
  // The mark of a folder's node (a file group's is none) and its text: "not scanned", "could
  // not be read: " and the system's reason (without one when the source gave none, as an
  // import's read errors); empty for none.
  TFolderMark MarkOf(uint32_t node) const;
  QString MarkText(uint32_t node) const;

  TSizeText SizeText;  // FormatSize in the chosen display unit

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

private:
  static const TFolderModel NoFolders;
  TFolderModel* Folders = nullptr;
  const TNTFS_FILES* Engine = nullptr;
  uint64_t FoundBelowRoot = 0;
};

}  // namespace tarvelo
