#pragma once
// Paints the cells of the file list (vstFilesDrawNode): the type icon and full path, the share
// of the scan root's total as a bar and a percentage, the size, the local time and the
// attribute letters, with the colours of hidden, compressed and deleted files. Each cell stays
// inside its column; a path cut at the column's edge shows whole as the tooltip.
#include "FilesModel.h"
#include "RowPainting.h"

#include <QStyledItemDelegate>

namespace tarvelo {

class TFileAssociationDetails;

class TFilesDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  // icons: the file-type icon cache, which outlives the delegate.
  TFilesDelegate(TFileAssociationDetails& icons, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // One cell's content over its background.
  void vstFilesDrawNode(QPainter* painter, const QStyleOptionViewItem& option, const TFilesModel& model,
                        const TFileEntry& entry, int column) const;

private:
  TFileAssociationDetails& Icons;
};

}  // namespace tarvelo
