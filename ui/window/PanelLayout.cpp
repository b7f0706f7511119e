/*
 * Both overloads end in Place; the font is set before the label is measured, since bold text is
 * wider.
 */
#include "PanelLayout.h"

namespace tarvelo {

QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int width, bool rightAligned,
                   bool bold) {
  return PlaceLabel(new QLabel(text, parent), name, x, y, width, rightAligned, bold);
}

QLabel* PlaceLabel(QLabel* label, const char* name, int x, int y, int width, bool rightAligned, bool bold) {
  if (bold) {
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
  }
  label->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  label->adjustSize();
  // With no width Place measures both sides; otherwise the height found above is kept.
  return Place(label, name, x, y, width, width < 0 ? -1 : label->height());
}

}  // namespace tarvelo
