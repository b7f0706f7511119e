/*
 * Paints one tree cell at a time: the background first, then the content inside a clip, the grid
 * line last. The index decides the content: a node goes to vstDrawNode, a gone item to
 * DrawGoneCell, and an index that is neither gets background and grid line alone. In the Folder
 * column the indentation is taken off first, so both painters receive a rectangle that already
 * starts where the content does. The tooltip code works out the same rectangle again to learn
 * whether the name was cut.
 */
#include "TreeDelegate.h"

#include "ChangeCell.h"
#include "ColumnTable.h"
#include "FileAssociationDetails.h"
#include "FileAttributes.h"
#include "Pictures.h"
#include "TreeView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace tarvelo {

namespace {

// Positions in Images, so the list given to the constructor must keep this order. The lookups use
// QList::value, which gives a null icon for a position past the end.
constexpr int ImageFolder = 0, ImageSystemFolder = 1, ImageScanRoot = 2;

}  // namespace

TTreeDelegate::TTreeDelegate(const QList<QIcon>& images, TFileAssociationDetails& icons, QObject* parent)
    : QStyledItemDelegate(parent), Images(images), Marks(FolderMarkImages()), Icons(icons) {}

QSize TTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // A column past the end of the table gets width 0 instead of a read beyond it.
  const int width = index.column() < int(TreeColumns.size()) ? TreeColumns[index.column()].Width : 0;
  return RowSizeHint(option, width);
}

void TTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  // IntersectClip narrows the clip already set on the painter instead of replacing it, so a long
  // name cannot run into the next column and the view's own clip still holds.
  painter->setClipRect(option.rect, Qt::IntersectClip);
  DrawItemBackground(painter, option, index);
  // The cast gives null for an index of another model; the cell then keeps its background and grid
  // line and has no content.
  const auto* model = qobject_cast<const TTreeModel*>(index.model());
  const uint32_t node = model ? model->NodeOf(index) : TFolderModel::NoNode;
  if (model && node < model->Nodes().Count()) {
    QStyleOptionViewItem content = option;
    if (index.column() == colFolder) content.rect = DrawIndentation(painter, option, model->Nodes().Level(node));
    // The content painters change font, pen and background mode; this inner pair of save and
    // restore keeps those changes from the grid line.
    painter->save();
    vstDrawNode(painter, content, *model, node, index.column());
    painter->restore();
  } else if (const uint32_t gone = model ? model->GoneOf(index) : TWindowComparison::NoGone;
             gone != TWindowComparison::NoGone) {
    QStyleOptionViewItem content = option;
    // A gone item has no node and so no level of its own: it is drawn one level below the folder
    // that held it, at 3 for a folder at 2. Changes() is not null here, as GoneOf gives NoGone
    // without a comparison.
    if (index.column() == colFolder)
      content.rect = DrawIndentation(painter, option, model->Nodes().Level(model->Changes()->GoneParent(gone)) + 1);
    painter->save();
    DrawGoneCell(painter, content, *model, gone, index.column());
    painter->restore();
  }
  DrawGridLine(painter, option);
  painter->restore();
}

QRect TTreeDelegate::DrawIndentation(QPainter* painter, const QStyleOptionViewItem& option, int level) const {
  const TTreeRowPlace place = TreeRowPlace(option.rect, level, TreeContentKeep(option.fontMetrics));
  // A row without children draws no arrow but still gives up the arrow's space, so the names of
  // one level line up.
  if (option.state & QStyle::State_Children) {
    QStyleOptionViewItem arrow = option;
    arrow.rect = place.Arrow;
    arrow.state =
        QStyle::State_Item | QStyle::State_Children |
        (option.state & (QStyle::State_Open | QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected));
    // An option without a widget is drawn in the application's style.
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, option.widget);
  }
  return place.Content;
}

// Repeats the steps of painting: the same row place, the same text margins, and the picture's
// width unless the row is a file group. A layout change in DrawFolderCell has to be made here too,
// or tooltips come for names that fit and stay away from cut ones. Text exactly as wide as the
// room is not cut.
bool TTreeDelegate::NameIsCut(const QStyleOptionViewItem& option, const TTreeModel& model, uint32_t node) const {
  const TFolderModel& nodes = model.Nodes();
  QRect r = CellTextRect(TreeRowPlace(option.rect, nodes.Level(node), TreeContentKeep(option.fontMetrics)).Content);
  if (!nodes.IsFileGroup(node)) r.setLeft(r.left() + PictureIndent);
  return option.fontMetrics.horizontalAdvance(model.NameText(node)) > r.width();
}

bool TTreeDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
  const auto* model = qobject_cast<const TTreeModel*>(index.model());
  const uint32_t node = model ? model->NodeOf(index) : TFolderModel::NoNode;
  // Gone rows take this way out too, as NodeOf gives NoNode for them.
  if (event->type() != QEvent::ToolTip || !model || node >= model->Nodes().Count())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStringList lines;
  if (index.column() == colFolder && NameIsCut(option, *model, node))
    lines.append(FullPathOf && !model->Nodes().IsFileGroup(node) ? FullPathOf(node) : model->NameText(node));
  // The model's tooltip is the text of the folder's mark, the same in each column, so a cut name
  // on a marked folder gives two lines: the path, then the mark.
  const QString own = index.data(Qt::ToolTipRole).toString();
  if (!own.isEmpty()) lines.append(own);
  if (lines.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
    return false;
  }
  // With the cell's rectangle given, Qt hides the tooltip once the mouse leaves the cell.
  QToolTip::showText(event->globalPos(), lines.join(QLatin1Char('\n')), view->viewport(), option.rect);
  return true;
}

void TTreeDelegate::vstDrawNode(QPainter* painter, const QStyleOptionViewItem& option, const TTreeModel& model,
                                uint32_t node, int column) const {
  QFont font = option.font;
  font.setStrikeOut(false);
  painter->setFont(font);
  painter->setBackgroundMode(Qt::TransparentMode);
  const QRect r = CellTextRect(option.rect);
  // The entry is read without a test, so node must be below the node count, as paint has made
  // sure.
  const TFileEntry& e = *model.Nodes().Entry(node);
  if (column == colFolder) {
    DrawFolderCell(painter, option, model, node, r);
    return;
  }
  if (column == TreeChangeColumn) {
    const TRowChange change = model.NodeChange(node);
    DrawChangeCell(painter, option, r, change.State, model.CellText(node, column));
    return;
  }
  // The bar has to come before the text, which is then painted on top of it.
  if (column == colPercent)
    DrawShareBar(painter, option.rect, model.Nodes().Level(node), model.Share(node),
                 option.palette.color(QPalette::Base));
  ApplyTextStyle(painter, FigureTextStyle(e, option));
  const Qt::Alignment align = column < int(TreeColumns.size()) ? TreeColumns[column].Alignment : Qt::AlignLeft;
  DrawCellText(painter, r, model.CellText(node, column), align & Qt::AlignHorizontal_Mask);
}

void TTreeDelegate::DrawGoneCell(QPainter* painter, const QStyleOptionViewItem& option, const TTreeModel& model,
                                 uint32_t gone, int column) const {
  QFont font = option.font;
  // The change is the one figure of a gone row that still holds, so it is not struck through.
  font.setStrikeOut(column != TreeChangeColumn);
  painter->setFont(font);
  painter->setBackgroundMode(Qt::TransparentMode);
  QRect r = CellTextRect(option.rect);
  const QString text = model.GoneCellText(gone, column);
  if (column == TreeChangeColumn) return DrawChangeCell(painter, option, r, TChangeState::Gone, text);
  const TFileEntry& e = model.Changes()->GoneEntry(gone);
  if (column == colFolder) {
    if (e.IsFolder()) DrawPicture(painter, Images.value(ImageFolder), r.left(), r.top() + 1, true);
    else DrawFileIcon(painter, Icons, text, e.Attributes, r.left(), r.top() + 1, true);
    r.setLeft(r.left() + PictureIndent);
  }
  painter->setPen(ChangeColour(TChangeState::Gone, option.palette.color(QPalette::Text), CellBackground(option)));
  const Qt::Alignment align = column < int(TreeColumns.size()) ? TreeColumns[column].Alignment : Qt::AlignLeft;
  DrawCellText(painter, r, text, align & Qt::AlignHorizontal_Mask);
}

// Draws the picture, the badge on top of it, then the name moved right by PictureIndent; a file
// group has no picture and starts at the left edge. The badges begin with NotScanned, so mark 1
// takes badge 0 and Unreadable, mark 2, takes badge 1. An excluded file gets no badge, only the
// tooltip.
void TTreeDelegate::DrawFolderCell(QPainter* painter, const QStyleOptionViewItem& option, const TTreeModel& model,
                                   uint32_t node, QRect r) const {
  const TFolderModel& nodes = model.Nodes();
  const TFileEntry& e = *nodes.Entry(node);
  const bool group = nodes.IsFileGroup(node);
  const bool hidden = e.Attributes & AttrHidden;
  const int pictureTop = r.top() + 1;
  if (!group) {
    if (!e.Parent) {
      DrawPicture(painter, Images.value(ImageScanRoot), r.left(), pictureTop, false);
    } else if (e.IsFolder()) {
      DrawPicture(painter, Images.value(e.Attributes & AttrSystem ? ImageSystemFolder : ImageFolder), r.left(),
                  pictureTop, hidden);
      // Contents that are missing, not empty: a cancel came first, or the folder could not be read.
      if (const TFolderMark mark = model.MarkOf(node); mark != TFolderMark::None)
        DrawBadge(painter, Marks.value(int(mark) - 1), r.left(), pictureTop);
    } else {
      DrawFileIcon(painter, Icons, model.NameText(node), e.Attributes, r.left(), pictureTop, hidden);
    }
    r.setLeft(r.left() + PictureIndent);
  }
  // Only names below the root take the colours of hidden and compressed items.
  const bool plain = group || !e.Parent;
  ApplyTextStyle(painter, plain ? FigureTextStyle(e, option) : NameTextStyle(e, option));
  DrawCellText(painter, r, model.NameText(node), Qt::AlignLeft);
}

}  // namespace tarvelo
