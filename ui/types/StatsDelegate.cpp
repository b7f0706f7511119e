/*
 * Formats sizes and draws shares at paint time from the raw numbers the models keep in their data
 * roles. Cells with a share get a bar and a percentage, and the others take the standard path with
 * the text and font set in initStyleOption.
 */
#include "StatsDelegate.h"

#include "FileCategory.h"
#include "FormatSize.h"
#include "StatsRoles.h"

#include <QApplication>
#include <QPainter>

namespace tarvelo {

// The bars here and the decorations in TTypesModel both take their colour from this function, so
// they match for a kind.
QColor KindColour(const QVariant& category) {
  if (!category.isValid()) return QColor::fromHsv(215, 150, 215);
  const TCategoryColour c = CategoryColour(TFileCategory(category.toInt()));
  return QColor::fromHsv(c.Hue, c.Saturation, c.Value);
}

TStatsDelegate::TStatsDelegate(std::function<QString(uint64_t bytes)> sizeText, QObject* parent)
    : QStyledItemDelegate(parent), SizeText(std::move(sizeText)) {}

void TStatsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The base call has already filled in the model's text, which this replaces. The unit is asked
  // for on each call, so a changed unit needs a repaint but no new rows.
  if (const QVariant size = index.data(SizeRole); size.isValid() && SizeText)
    option->text = SizeText(size.toULongLong());
  if (index.data(GroupRole).toBool()) option->font.setBold(true);
}

void TStatsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QVariant share = index.data(ShareRole);
  if (!share.isValid()) return QStyledItemDelegate::paint(painter, option, index);
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  // With its text emptied, the style draws just the cell's background and selection, leaving room
  // for the bar.
  cell.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
  // The bar takes what the percentage leaves of the cell.
  const double value = std::clamp(share.toDouble(), 0.0, 1.0);
  const QString text = FormatPercent(value * 100.0);
  // Measured on the widest percentage, so that bars in a column end at the same place whatever
  // their value.
  const int textWidth = option.fontMetrics.horizontalAdvance(QStringLiteral("100.0 %")) + 6;
  const QRect area = option.rect.adjusted(3, 3, -textWidth, -3);
  painter->save();
  if (area.width() > 4) {
    painter->setPen(QColor(150, 150, 150));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(area.adjusted(0, 0, -1, -1));
    // The outline takes one pixel on each side. An area 51 wide leaves 49, so a share of 0.5 fills
    // 25, and 0.01 rounds to 0 and draws nothing.
    const int filled = int(std::lround(value * (area.width() - 2)));
    if (filled > 0)
      painter->fillRect(QRect(area.left() + 1, area.top() + 1, filled, area.height() - 2),
                        KindColour(index.data(CategoryRole)));
  }
  painter->setPen(
      option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(option.rect.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text);
  painter->restore();
}

}  // namespace tarvelo
