/*
 * Turns a finished layout into an image: cushions first, in the colour of each tile's kind or
 * category, then names and sizes on the tiles with enough room. The labels come last because their
 * colour is chosen from the pixels painted below them.
 */
#include "TreemapPicture.h"

#include "EntryNameText.h"
#include "FormatSize.h"
#include "TextContrast.h"
#include "TreemapPixels.h"

#include <QFontMetrics>
#include <QPainter>

namespace tarvelo {

namespace {

constexpr int LabelMinWidth = 48;
constexpr int LabelPadding = 3;
constexpr size_t MaxLabels = 4000;  // the largest tiles first: tiles come largest first per folder

}  // namespace

uint32_t TileColour(const TFolderModel& nodes, TTileCategories& categories, const TTreemapTile& tile) {
  // The kinds are listed one by one without a default, so that a compiler can warn when a new one
  // is added.
  switch (tile.Kind) {
    case TTileKind::File: return TileCategoryColour(categories.OfName(nodes.Entry(tile.Node)->NameView()));
    case TTileKind::FreeSpace: return FreeSpaceColour;
    case TTileKind::Frame:
    case TTileKind::Folder:
    case TTileKind::Rest: break;
  }
  return FolderTileColour;
}

QString TileName(const TFolderModel& nodes, const TTreemapTile& tile) {
  if (tile.Kind == TTileKind::FreeSpace) return QStringLiteral("Free space");
  const TFileEntry* e = nodes.Entry(tile.Node);
  if (nodes.IsFileGroup(tile.Node)) return QStringLiteral("%1 files").arg(FormatCount(e->TotalFiles()));
  return ToQString(e->NameView());
}

// Black or white, whichever stands out more from where the label goes: the cushions' light
// varies across a tile, so its centre can be much brighter than its upper left corner.
QColor LabelColourOn(const QImage& image, const QRect& area) {
  // Averages every fourth pixel both ways: an area of 60 by 28 gives 15 times 7, or 105 samples.
  // An empty area gives none, and white is returned before the division by n.
  int r = 0, g = 0, b = 0, n = 0;
  for (int y = area.top(); y <= area.bottom(); y += 4)
    for (int x = area.left(); x <= area.right(); x += 4) {
      const QRgb p = image.pixel(x, y);
      r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
    }
  if (n == 0) return Qt::white;
  const QColor ground(r / n, g / n, b / n);
  return ContrastRatio(Qt::black, ground) >= ContrastRatio(Qt::white, ground) ? QColor(Qt::black) : QColor(Qt::white);
}

QImage PaintTreemapPicture(const TTreemapLayout& layout, const TFolderModel& nodes, TTileCategories& categories,
                           const TPictureOptions& options) {
  QImage image(layout.Width(), layout.Height(), QImage::Format_RGB32);
  if (image.isNull()) return image;
  // A new QImage holds arbitrary pixels; black covers what no tile paints.
  image.fill(Qt::black);
  // The stride is counted in pixels, not bytes, hence the division by 4, the size of one RGB32
  // pixel.
  const TPixelBuffer buffer{reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
                            size_t(image.bytesPerLine() / 4)};
  const auto colour = [&](const TTreemapTile& t) { return TileColour(nodes, categories, t); };
  if (!RenderTreemap(layout, buffer, colour, options.Threads, options.Cancel)) return {};
  if (!options.Labels) return image;
  QPainter painter(&image);
  painter.setFont(options.Font);
  const QFontMetrics metrics(options.Font);
  const int line = metrics.height();
  size_t labels = 0;
  for (const TTreemapTile& t : layout.Tiles()) {
    if (t.Kind == TTileKind::Frame || t.Kind == TTileKind::Rest) continue;
    // Room for two lines of text: with a font 15 high a tile needs 33 in height and 48 in width.
    if (t.Width() < LabelMinWidth || t.Height() < 2 * line + LabelPadding) continue;
    if (++labels > MaxLabels || (options.Cancel && options.Cancel->load(std::memory_order_relaxed))) break;
    const QRect box(t.X0 + LabelPadding, t.Y0 + LabelPadding, t.Width() - 2 * LabelPadding,
                    t.Height() - 2 * LabelPadding);
    // Free space has no entry to read a size from, so it is labelled with its name alone.
    const uint64_t size = t.Kind == TTileKind::FreeSpace ? 0 : TileSize(*nodes.Entry(t.Node));
    const QString sizeText =
        t.Kind == TTileKind::FreeSpace ? QString() : FormatSize(size, options.Unit, options.Locale);
    const QString name = metrics.elidedText(TileName(nodes, t), Qt::ElideRight, box.width());
    // Only the ground under the text counts for its colour, so the wider of the two lines sets the
    // sampled width, at most the box's.
    const int textWidth =
        std::min(box.width(), std::max(metrics.horizontalAdvance(name), metrics.horizontalAdvance(sizeText)));
    painter.setPen(LabelColourOn(image, QRect(box.x(), box.y(), textWidth, 2 * line).intersected(image.rect())));
    painter.drawText(QRect(box.x(), box.y(), box.width(), line), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.drawText(QRect(box.x(), box.y() + line, box.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(sizeText, Qt::ElideRight, box.width()));
  }
  return image;
}

}  // namespace tarvelo
