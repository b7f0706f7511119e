#pragma once
// Paints the cells of the tree view (vstDrawNode): the Folder column's picture and name, the
// share bar, the figures, with the colours of hidden, compressed and deleted items.
#include "RowPainting.h"
#include "TreeModel.h"

#include <QIcon>
#include <QList>
#include <QStyledItemDelegate>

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

  // One cell's content over its background: what the window's draw-cell event paints.
  void vstDrawNode(QPainter* painter, const QStyleOptionViewItem& option, const TTreeModel& model,
                   uint32_t node, int column) const;

private:
  void DrawFolderCell(QPainter* painter, const QStyleOptionViewItem& option, const TTreeModel& model,
                      uint32_t node, QRect r) const;

  const QList<QIcon>& Images;
  TFileAssociationDetails& Icons;
};

}  // namespace tarvelo
