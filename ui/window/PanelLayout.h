#pragma once
// Helpers for the top panels, whose controls sit at fixed places (pixels at 96 dpi); nothing
// inside them moves when the window is resized.
#include <QLabel>

namespace tarvelo {

template <class T>
T* Place(T* widget, const char* name, int x, int y, int width = -1, int height = -1) {
  widget->setObjectName(QString::fromLatin1(name));
  if (width < 0 || height < 0) widget->adjustSize();
  widget->setGeometry(x, y, width < 0 ? widget->width() : width, height < 0 ? widget->height() : height);
  return widget;
}

// A label at (x, y); with a width, the text is right-aligned within it when asked.
QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int width = -1,
                   bool rightAligned = false, bool bold = false);
// The same for a label made by the caller.
QLabel* PlaceLabel(QLabel* label, const char* name, int x, int y, int width = -1, bool rightAligned = false,
                   bool bold = false);

}  // namespace tarvelo
