/*
 * Draws a list cell in layers (background, content, grid line) and answers the tooltip request for
 * a path too long for its column. paint sets the clip and finds the entry; vstFilesDrawNode then
 * draws the content from texts and shares that the model works out at that moment. The delegate
 * itself keeps nothing between calls but the reference to the icon cache.
 */
#include "FilesDelegate.h"

#include "ChangeCell.h"
#include "ColumnTable.h"
#include "EntryNameText.h"
#include "FileAttributes.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace tarvelo {

TFilesDelegate::TFilesDelegate(TFileAssociationDetails& icons, QObject* parent)
    : QStyledItemDelegate(parent), Icons(icons) {}

QSize TFilesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // A column past the end of FileColumns gets width 0 instead of reading outside the table.
  return RowSizeHint(option, index.column() < int(FileColumns.size()) ? FileColumns[index.column()].Width : 0);
}

void TFilesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  // Intersecting keeps a clip that is already set; replacing it could paint outside the area being
  // redrawn.
  painter->setClipRect(option.rect, Qt::IntersectClip);
  DrawItemBackground(painter, option, index);
  // With another kind of model, a proxy for instance, the cast gives null and the cell shows just
  // background and grid line.
  const auto* model = qobject_cast<const TFilesModel*>(index.model());
  if (const TFileEntry* e = model ? model->Entry(index) : nullptr) {
    painter->save();
    vstFilesDrawNode(painter, option, *model, *e, index.column());
    painter->restore();
  }
  DrawGridLine(painter, option);
  painter->restore();
}

bool TFilesDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || index.column() != FileNameColumn)
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  const QString path = index.data().toString();
  // Has to match the space vstFilesDrawNode leaves for the name, or tips would show for paths that
  // fit.
  const QRect r = CellTextRect(option.rect).adjusted(PictureIndent, 0, 0, 0);
  if (path.isEmpty() || option.fontMetrics.horizontalAdvance(path) <= r.width()) {
    QToolTip::hideText();
    event->ignore();
    return false;
  }
  QToolTip::showText(event->globalPos(), path, view->viewport(), option.rect);
  return true;
}

void TFilesDelegate::vstFilesDrawNode(QPainter* painter, const QStyleOptionViewItem& option, const TFilesModel& model,
                                      const TFileEntry& e, int column) const {
  QFont font = option.font;
  font.setStrikeOut(false);
  painter->setFont(font);
  painter->setBackgroundMode(Qt::TransparentMode);
  QRect r = CellTextRect(option.rect);
  if (column == FileNameColumn) {
    DrawFileIcon(painter, Icons, ToQString(e.NameView()), e.Attributes, r.left(), r.top() + 1,
                 e.Attributes & AttrHidden);
    r.setLeft(r.left() + PictureIndent);  // with or without an icon
    ApplyTextStyle(painter, NameTextStyle(e, option));
    DrawCellText(painter, r, model.CellText(&e, column), Qt::AlignLeft);
    return;
  }
  if (column == FileChangeColumn)
    return DrawChangeCell(painter, option, r, model.ChangeOf(&e).State, model.CellText(&e, column));
  // The bar goes first and does not return: the percentage is then written over it, as in the
  // other figure columns.
  if (column == FilePercentColumn)
    DrawShareBar(painter, option.rect, 0, ShareBarColour(0, option.palette.color(QPalette::Base)), model.PercentOf(&e));
  ApplyTextStyle(painter, FigureTextStyle(e, option));
  const Qt::Alignment align = column < int(FileColumns.size()) ? FileColumns[column].Alignment : Qt::AlignLeft;
  DrawCellText(painter, r, model.CellText(&e, column), align & Qt::AlignHorizontal_Mask);
}

}  // namespace tarvelo
