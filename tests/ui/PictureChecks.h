#pragma once
// Checks made on a grabbed picture of the window: where a view's cell lands in it, the share
// bar a cell shows, how many bars a column shows, the colours of a region. Colours are compared
// with a tolerance and lengths in whole pixels, so that other fonts and platforms still pass;
// no text is compared pixel by pixel.
#include "RowPainting.h"

#include <QAbstractItemView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QWidget>
#include <cmath>
#include <cstdlib>

namespace tarvelo {

// The palette of the bars by level, deepest last (then round again), on a light background.
inline const QColor LevelBarColours[6] = {{157, 164, 255}, {139, 153, 255}, {121, 142, 255},
                                          {103, 132, 255}, {85, 122, 255},  {67, 112, 255}};

// A picture in the widget's own coordinates, whatever the device pixel ratio.
inline QImage PictureOf(const QPixmap& shot) {
  QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
  const QSize logical = (QSizeF(image.size()) / shot.devicePixelRatio()).toSize();
  return image.size() == logical ? image : image.scaled(logical, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

inline bool Near(QColor a, QColor b, int tolerance = 8) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QColor At(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// Where a widget lies in the picture of window.
inline QRect InWindow(const QWidget* widget, const QWidget* window) {
  return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Where the cell of index lies in the picture of window.
inline QRect CellInWindow(const QAbstractItemView* view, const QModelIndex& index, const QWidget* window) {
  return view->visualRect(index).translated(view->viewport()->mapTo(window, QPoint(0, 0)));
}

// The pixels of region (clipped to the picture) near colour.
inline int CountNear(const QImage& image, QRect region, QColor colour, int tolerance = 8) {
  region &= image.rect();
  int count = 0;
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x) count += Near(At(image, x, y), colour, tolerance);
  return count;
}

// The different colours in region, counted up to limit.
inline int ColoursIn(const QImage& image, QRect region, int limit = 64) {
  region &= image.rect();
  QSet<QRgb> seen;
  for (int y = region.top(); y <= region.bottom() && seen.size() < limit; ++y)
    for (int x = region.left(); x <= region.right() && seen.size() < limit; ++x) seen.insert(image.pixel(x, y));
  return int(seen.size());
}

// The colour most pixels of region have.
inline QColor CommonColour(const QImage& image, QRect region) {
  region &= image.rect();
  QHash<QRgb, int> counts;
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x) ++counts[image.pixel(x, y)];
  QRgb best = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) best = it.key(), most = it.value();
  return QColor(best);
}

// The share bar a Percent cell shows: the outline's top edge gives its extent, the fill is
// counted on the row the text covers least (text only ever hides fill).
struct TShownBar {
  int Left = -1, Width = 0;  // of the outline; Width 0: no bar
  int Filled = 0;            // pixels of the fill colour inside the outline on one row
  // The share, in percent, that the fill stands for.
  double Share() const { return Width > 2 ? (Filled + 1) * 100.0 / Width : 0; }
};

inline TShownBar BarIn(const QImage& image, const QRect& cell, QColor fill) {
  TShownBar bar;
  const QColor outline = QColor::fromRgb(ShareBarOutline);
  int right = -1;
  for (int x = cell.left(); x <= cell.right(); ++x)
    if (Near(At(image, x, cell.top()), outline, 4)) {
      if (bar.Left < 0) bar.Left = x;
      right = x;
    }
  if (bar.Left < 0) return bar;
  bar.Width = right - bar.Left + 1;
  for (int y = cell.top() + 1; y < cell.bottom() - 1; ++y)
    bar.Filled = std::max(bar.Filled, CountNear(image, QRect(bar.Left + 1, y, bar.Width - 2, 1), fill, 6));
  return bar;
}

// Whether the bar shows share (percent) within two pixels of its width.
inline bool ShowsShare(const TShownBar& bar, double share) {
  return bar.Width > 2 && std::abs(bar.Share() - share) * bar.Width / 100.0 <= 2.0;
}

// How many share bars the column shows between top and bottom: each bar's outline crosses the
// column at x twice, at its top and at its bottom edge.
inline int BarsDown(const QImage& image, int x, int top, int bottom) {
  return CountNear(image, QRect(x, top, 1, bottom - top + 1), QColor::fromRgb(ShareBarOutline), 4) / 2;
}

// Whether the picture of window shows widget where it lies: the widget drawn over that part of
// the picture, without a background of its own, changes next to no pixel (the same renderer
// draws both, so fonts do not matter; the edges of a translucent picture blend a little more).
inline bool ShowsWidget(const QImage& shot, QWidget* widget, const QWidget* window) {
  const QImage there = shot.copy(InWindow(widget, window));
  QImage redrawn = there;
  {
    QPainter painter(&redrawn);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  int changed = 0;
  for (int y = 0; y < there.height(); ++y)
    for (int x = 0; x < there.width(); ++x) changed += !Near(At(there, x, y), At(redrawn, x, y), 16);
  return changed * 10 <= there.width() * there.height();
}

// Where a message box's icon lies in a picture of window (the box itself, or what it is over).
inline QRect IconArea(const QMessageBox* box, const QWidget* window) {
  const auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
  return icon ? QRect(icon->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), icon->size()) : QRect();
}

// The pixels of area in the colour of a message box icon's kind: red for an error, orange for a
// warning, blue for a question.
inline int IconPixels(const QImage& shot, QRect area, QMessageBox::Icon kind) {
  area &= shot.rect();
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = At(shot, x, y);
      const bool red = c.red() > 150 && c.green() < 90 && c.blue() < 90;
      const bool orange = c.red() > 200 && c.green() > 90 && c.green() < 190 && c.blue() < 90;
      const bool blue = c.blue() > 150 && c.red() < 120 && c.blue() - c.green() > 40;
      count += kind == QMessageBox::Critical ? red : kind == QMessageBox::Question ? blue : orange;
    }
  return count;
}

}  // namespace tarvelo
