/*
 * Picks out the file tiles of a finished picture that a statistics filter matches and draws frames
 * for them into a transparent image of the same size. First the tiles are tested, then the hits
 * are drawn; a null result means cancelled, while no hits gives a result without an image.
 */
#include "TreemapHighlight.h"

#include "TreemapRenderer.h"

namespace tarvelo {

namespace {

constexpr size_t CancelCheckEvery = 4096;

void Ring(QImage& image, const TTreemapTile& t, int inset, QRgb colour) {
  // X1 and Y1 lie one past the tile. A tile 4 wide at 10 has X1 = 14: its outer ring runs from 10
  // to 13, the inner from 11 to 12, so both just fit.
  const int x0 = t.X0 + inset, y0 = t.Y0 + inset, x1 = t.X1 - 1 - inset, y1 = t.Y1 - 1 - inset;
  if (x0 > x1 || y0 > y1) return;
  for (int y = y0; y <= y1; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (y == y0 || y == y1) std::fill(row + x0, row + x1 + 1, colour);
    else row[x0] = row[x1] = colour;
  }
}

}  // namespace

std::shared_ptr<TTreemapHighlight> HighlightTiles(const TTreemapFrame& frame, TStatisticsMatch& match,
                                                  const std::atomic<bool>* cancel) {
  auto highlight = std::make_shared<TTreemapHighlight>();
  // A plain pointer: it does not keep the picture alive.
  highlight->Frame = &frame;
  const std::vector<TTreemapTile>& tiles = frame.Layout.Tiles();
  for (size_t i = 0; i < tiles.size(); ++i) {
    if (i % CancelCheckEvery == 0 && cancel && cancel->load(std::memory_order_relaxed)) return {};
    if (tiles[i].Kind == TTileKind::File && match.Matches(frame.Nodes->Entry(tiles[i].Node)))
      highlight->Tiles.push_back(i);
  }
  if (highlight->Tiles.empty()) return highlight;
  highlight->Overlay = QImage(frame.Layout.Width(), frame.Layout.Height(), QImage::Format_ARGB32_Premultiplied);
  if (highlight->Overlay.isNull()) return highlight;
  highlight->Overlay.fill(Qt::transparent);
  for (const size_t i : highlight->Tiles) {
    const TTreemapTile& t = tiles[i];
    // A tile too small for both rings is filled: the small files of the type are seen too.
    if (t.Width() < 4 || t.Height() < 4) {
      for (int y = t.Y0; y < t.Y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(highlight->Overlay.scanLine(y));
        std::fill(row + t.X0, row + t.X1, HighlightOuterColour);
      }
      continue;
    }
    Ring(highlight->Overlay, t, 0, HighlightOuterColour);
    Ring(highlight->Overlay, t, 1, HighlightInnerColour);
  }
  return highlight;
}

}  // namespace tarvelo
