#pragma once
// Paints the cells of the tree view (vstDrawNode): the Folder column's indentation, expand
// arrow, picture and name, the share bar, the figures, with the colours of hidden, compressed
// and deleted items, and a badge on folders whose contents are missing. Each cell stays inside
// its column. A name that does not fit shows its full path as the tooltip.
#include "RowPainting.h"
#include "TreeModel.h"

#include <QIcon>
#include <QList>
#include <QStyledItemDelegate>
#include <functional>

namespace tarvelo {

class TFileAssociationDetails;

class TTreeDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  // images: pImages (0 a folder, 1 a system folder, 2 the scan root); icons: the file-type
  // icon cache. Both outlive the delegate.
  TTreeDelegate(const QList<QIcon>& images, TFileAssociationDetails& icons, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // One cell's content over its background: what the window's draw-cell event paints.
  void vstDrawNode(QPainter* painter, const QStyleOptionViewItem& option, const TTreeModel& model, uint32_t node,
                   int column) const;

  // Whether the Folder column's text of node is cut in the cell (the whole column's rectangle).
  bool NameIsCut(const QStyleOptionViewItem& option, const TTreeModel& model, uint32_t node) const;

  // The full path of a node, for the tooltip of a cut name; unset, the name itself.
  std::function<QString(uint32_t node)> FullPathOf;

private:
  // Draws the row's expand arrow in the Folder column; returns the rest of the cell.
  QRect DrawIndentation(QPainter* painter, const QStyleOptionViewItem& option, int level) const;
  void DrawFolderCell(QPainter* painter, const QStyleOptionViewItem& option, const TTreeModel& model, uint32_t node,
                      QRect r) const;
  // A gone item's row: its old name and figures struck through, in the gone mark's colour.
  void DrawGoneCell(QPainter* painter, const QStyleOptionViewItem& option, const TTreeModel& model, uint32_t gone,
                    int column) const;

  const QList<QIcon>& Images;
  const QList<QIcon> Marks;  // the badges of TFolderMark, None left out
  TFileAssociationDetails& Icons;
};

}  // namespace tarvelo
