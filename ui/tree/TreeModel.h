#pragma once
// Model of the folder tree view (vst) over the folder model of a scan, which the scan's results
// own: the internal id of an index is its node, so parent, row and row count are O(1) and no
// object exists per node. The display text of every cell is made on request, the same text the
// delegate paints.
#include "ScanEngine.h"
#include "FolderModel.h"
#include "WindowComparison.h"

#include <QAbstractItemModel>
#include <functional>
#include <vector>

namespace tarvelo {

// What a folder's row says of contents that are missing rather than empty: none, never listed
// because a cancel came first, unreadable, another file system that the scan did not enter, or
// excluded (which files are too). The Folder column paints a folder's glyph for a mark (in
// this order in FolderMarkImages); its text is the row's tooltip.
enum class TFolderMark { None, NotScanned, Unreadable, OtherFileSystem, Excluded };

inline constexpr int TreeColumnCount = FolderColumnCount + 2;  // and Change, Size on Disk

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
  // Whether column is a size column whose figure is not the totals' measure (or Size on Disk,
  // whatever the measure): the folder model's own sort cannot give its order, SortTree can.
  bool SortsBySizeKeys(int column) const;

  // Shows the changes of a comparison with the installed results (the Change column, and the
  // gone items as rows after the children of their old folder), or none; the rows of the nodes
  // stay, and with them the views' expanded rows and selection. The comparison outlives its
  // use here: it is taken away (null) before it goes, and by Install and Clear.
  void ShowChanges(const TWindowComparison* changes);
  const TWindowComparison* Changes() const { return Compared; }
  // The live updates changed the totals: the Change column's sort keys are made again.
  void TotalsChanged() { ChangeKeys = {}; }
  // The gone row of index (a number of the comparison's), or NoGone: then it is a node's row.
  uint32_t GoneOf(const QModelIndex& index) const;
  QModelIndex IndexOfGone(uint32_t gone, int column = 0) const;
  // The change of a node's row and of a gone row.
  TRowChange NodeChange(uint32_t node) const;
  QString GoneCellText(uint32_t gone, int column) const;

  // The folder model shown, or an empty one.
  const TFolderModel& Nodes() const { return Folders ? *Folders : NoFolders; }
  // The node of index; NoNode for none and for a gone row.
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
  // The mark of a folder's node (a file group's is none; a file's only Excluded) and its text:
  // "not scanned", "could not be read: " and the system's reason (without one when the source
  // gave none, as an import's read errors), "another file system (proc), not read",
  // "excluded"; empty for none.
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
  QModelIndex IndexOfId(quintptr id, int column) const;

  static const TFolderModel NoFolders;
  const TWindowComparison* Compared = nullptr;
  // The sort keys of the Change column by node, made at its first sort of this comparison and
  // these totals: a sort then reads no item, as the Size column's reads no comparison.
  std::vector<uint64_t> ChangeKeys;
  TFolderModel* Folders = nullptr;
  const TNTFS_FILES* Engine = nullptr;
  uint64_t FoundBelowRoot = 0;
};

}  // namespace tarvelo
