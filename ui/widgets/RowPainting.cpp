/*
 * Provides painting steps that keep no state between calls: a cell is composed by calling them in
 * turn on the same painter. FigureTextStyle or NameTextStyle picks a style, ApplyTextStyle puts it
 * on the painter, and DrawCellText then draws with the pen and font it finds there. DrawCellText,
 * DrawGridLine and the share bar restore the painter afterwards, whereas ApplyTextStyle leaves its
 * changes in place for the text that follows.
 */
#include "RowPainting.h"

#include "FileAssociationDetails.h"
#include "FileAttributes.h"
#include "TextContrast.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

constexpr int PictureSize = 16;
constexpr int RowHeight = 18;

// The base palette less 0x30 in the green and red bytes of its 0xBBGGRR values.
constexpr QRgb BarColours[6] = {
    qRgb(157, 164, 255), qRgb(139, 153, 255), qRgb(121, 142, 255),
    qRgb(103, 132, 255), qRgb(85, 122, 255),  qRgb(67, 112, 255),
};

}  // namespace

// The option is const, so the index goes into a copy. Without a widget the application's style
// paints.
void DrawItemBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
  QStyleOptionViewItem opt = option;
  opt.index = index;
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
}

void DrawGridLine(QPainter* painter, const QStyleOptionViewItem& option) {
  painter->save();
  painter->setPen(option.palette.color(QPalette::Midlight));
  painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
  painter->restore();
}

// A content rectangle of 100 by 18 at (0, 0) becomes 91 by 17 at (4, 0).
QRect CellTextRect(const QRect& content) { return content.adjusted(CellTextMargin, 0, -CellTextMargin - 1, -1); }

void DrawCellText(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment horizontal) {
  if (text.isEmpty() || rect.width() <= 0) return;
  painter->save();
  // Intersecting narrows a clip already set on the painter instead of replacing it.
  painter->setClipRect(rect, Qt::IntersectClip);
  painter->drawText(rect, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), text);
  painter->restore();
}

// The table's order decides the order of the letters: read-only (1) and archive (32) together give
// "RA".
QString AttributeLetters(uint32_t attributes) {
  static constexpr struct {
    uint32_t Bit;
    char Letter;
  } letters[] = {{AttrReadOnly, 'R'}, {AttrHidden, 'H'},     {AttrSystem, 'S'},      {AttrArchive, 'A'},
                 {AttrDevice, 'D'},   {AttrCompressed, 'C'}, {AttrReparsePoint, 'L'}};
  QString text;
  for (const auto& l : letters)
    if (attributes & l.Bit) text += QLatin1Char(l.Letter);
  return text;
}

// An entry of 50 under a parent showing 80, with 100 found below it, has a share of 50 %. The zero
// test comes before the division.
double ShareOf(const TFileEntry& entry, uint64_t parentTotal, uint64_t foundBelow) {
  const uint64_t whole = std::max(parentTotal, foundBelow);
  if (entry.Deleted || whole == 0) return 0;
  return static_cast<double>(entry.TotalSize()) / static_cast<double>(whole) * 100.0;
}

QColor ShareBarColour(int level, const QColor& base) {
  // The double remainder keeps the index within 0 to 5 for negative levels too: -1 gives 5, and 7
  // gives 1.
  const QColor bar = QColor::fromRgb(BarColours[((level % 6) + 6) % 6]);
  return base.lightnessF() < 0.5 ? Blend(bar, base, 0.5) : bar;
}

// In a cell 120 pixels wide, level 2 is indented by 3 * 10 = 30 and levels from 6 on by 70. The
// division drops the remainder, so a cell narrower than 12 pixels has no indent.
void DrawShareBar(QPainter* painter, const QRect& cell, int level, double percent, const QColor& base) {
  const int indent = std::min(level + 1, 7) * (cell.width() / 12);
  DrawShareBar(painter, cell, indent, ShareBarColour(level, base), percent);
}

void DrawShareBar(QPainter* painter, const QRect& cell, int indent, QColor colour, double percent) {
  const int width = cell.width();
  const int height = cell.height();
  const double fill = std::clamp(percent, 0.0, 100.0);
  // With a width of 120, an indent of 30 and 50 %, the fill is 45 pixels long. An indent beyond
  // the width makes this negative, which the test before filling catches.
  const int length = static_cast<int>(std::trunc((width - indent) * fill / 100.0));
  const int left = cell.left() + indent;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  // The rectangles cover their left and top edges and stop one pixel short of the right and
  // bottom coordinates: the fill is height - 1 high, the outline ends at the cell's last column.
  if (length > 0 && height > 1) painter->fillRect(QRect(left, cell.top(), length, height - 1), colour);
  // Smaller cells would give drawRect an empty or negative size. The outline comes after the fill
  // so that it stays visible on top of it.
  if (width - indent >= 2 && height >= 3) {
    painter->setPen(QPen(QColor::fromRgb(ShareBarOutline), 0));
    painter->setBrush(Qt::NoBrush);
    // drawRect covers w + 1 by h + 1 pixels.
    painter->drawRect(QRect(left, cell.top(), width - indent - 1, height - 2));
  }
  painter->restore();
}

// A font 12 pixels high keeps the minimum of 18; one of 20 gives 24.
QSize RowSizeHint(const QStyleOptionViewItem& option, int width) {
  return QSize(width, std::max(RowHeight, option.fontMetrics.height() + 4));
}

QColor CellBackground(const QStyleOptionViewItem& option) {
  return option.palette.color(option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Base);
}

// The order of the tests sets the precedence: deleted, then excluded, then normal. Only normal
// entries can be italic.
TItemTextStyle FigureTextStyle(const TFileEntry& entry, const QStyleOptionViewItem& option) {
  const QColor background = CellBackground(option);
  if (entry.Deleted) return {ReadableOn(QColor::fromRgb(DeletedTextColour), background), true};
  if (entry.Flags & FlagExcluded) return {ReadableOn(QColor::fromRgb(ExcludedTextColour), background), false};
  return {ReadableOn(option.palette.color(QPalette::Text), background), false, entry.OtherLinkName != 0};
}

TItemTextStyle NameTextStyle(const TFileEntry& entry, const QStyleOptionViewItem& option) {
  // Deleted and excluded entries share the figures' style, so the whole row looks alike.
  if (entry.Deleted || (entry.Flags & FlagExcluded)) return FigureTextStyle(entry, option);
  const QPalette& palette = option.palette;
  // The view's own Highlight is the grey of selected rows: compressed items take the
  // application's highlight colour.
  const QColor colour = entry.Attributes & AttrHidden ? palette.color(QPalette::Disabled, QPalette::Text)
                        : entry.Attributes & AttrCompressed
                            ? QApplication::palette().color(QPalette::Active, QPalette::Highlight)
                            : palette.color(QPalette::Text);
  return {ReadableOn(colour, CellBackground(option)), false, entry.OtherLinkName != 0};
}

void ApplyTextStyle(QPainter* painter, const TItemTextStyle& style) {
  painter->setPen(style.Colour);
  // Compares both ways, so strike-out or italics left from an earlier item are also switched off.
  if (style.StrikeOut != painter->font().strikeOut() || style.Italic != painter->font().italic()) {
    QFont font = painter->font();
    font.setStrikeOut(style.StrikeOut);
    font.setItalic(style.Italic);
    painter->setFont(font);
  }
}

void DrawPicture(QPainter* painter, const QIcon& icon, int x, int y, bool disabled) {
  icon.paint(painter, QRect(x, y, PictureSize, PictureSize), Qt::AlignCenter,
             disabled ? QIcon::Disabled : QIcon::Normal);
}

void DrawFileIcon(QPainter* painter, TFileAssociationDetails& icons, const QString& name, uint32_t attributes, int x,
                  int y, bool disabled) {
  // Tested before the name, so a link gets its icon whatever its extension, or without one.
  if (attributes & AttrReparsePoint) return DrawPicture(painter, icons.LinkIcon(), x, y, disabled);
  const int index = icons.IconIndexFor(name);
  if (index >= 0) DrawPicture(painter, icons.Icons()[index], x, y, disabled);
}

// With the picture at (0, 0), the badge covers pixels 6 to 15 in both directions.
void DrawBadge(QPainter* painter, const QIcon& badge, int x, int y) {
  constexpr int size = 10;
  badge.paint(painter, QRect(x + PictureSize - size, y + PictureSize - size, size, size));
}

}  // namespace tarvelo
