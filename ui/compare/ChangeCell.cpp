/*
 * Paints a change cell in one colour, chosen against the cell's own background.
 */
#include "ChangeCell.h"

#include "RowPainting.h"

namespace tarvelo {

void DrawChangeCell(QPainter* painter, const QStyleOptionViewItem& option, const QRect& textRect, TChangeState state,
                    const QString& text) {
  const QColor colour = ChangeColour(state, option.palette.color(QPalette::Text), CellBackground(option));
  painter->setPen(colour);
  // Only the glyph is bold: restore brings the plain font back for the text, while the pen set
  // before save stays in force.
  if (state != TChangeState::Same) {
    QFont bold = painter->font();
    bold.setBold(true);
    painter->save();
    painter->setFont(bold);
    DrawCellText(painter, textRect, ChangeGlyph(state), Qt::AlignLeft);
    painter->restore();
  }
  DrawCellText(painter, textRect, text, Qt::AlignRight);
}

}  // namespace tarvelo
