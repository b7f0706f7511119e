/*
 * Paints a finished treemap layout into a pixel buffer in two passes, each shared among threads.
 * The first stores one colour per tile in an array indexed like the tiles; the second splits the
 * picture into bands of rows. Each thread walks the tile list but writes its own band alone, so
 * pixels need no lock. The colours must be complete before painting starts.
 */
#include "TreemapPixels.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tarvelo {

namespace pixels {

// Together with Diffuse this reaches 1.05 where a surface faces the light, so Shade and
// CushionLight cap their results.
constexpr float Ambient = 0.30f;
constexpr float Diffuse = 0.75f;
// Towards the light, upper left and in front: (-1, -1, 3) normalised.
constexpr float LightX = -0.30151f, LightY = -0.30151f, LightZ = 0.90453f;
constexpr int HatchPeriod = 6;
constexpr int MinRowsPerThread = 32;
constexpr size_t MinTilesPerThread = 4096;

// part(0) on the calling thread, the others on threads of their own.
void RunShared(unsigned parts, const std::function<void(unsigned)>& part) {
  std::vector<std::thread> workers;
  for (unsigned k = 1; k < parts; ++k) workers.emplace_back(part, k);
  part(0);
  // Joined before returning, because the workers' copies of part may still refer to the caller's
  // local variables.
  for (std::thread& w : workers) w.join();
}

uint32_t Shade(uint32_t rgb, float light) {
  const auto channel = [light](uint32_t c) { return std::min<uint32_t>(255, uint32_t(float(c) * light + 0.5f)); };
  return 0xFF000000u | channel(rgb >> 16 & 0xFF) << 16 | channel(rgb >> 8 & 0xFF) << 8 | channel(rgb & 0xFF);
}

void PaintLeaf(const TTreemapTile& t, uint32_t colour, const TPixelBuffer& b, int y0, int y1) {
  const uint32_t rgb = colour & 0xFFFFFF;
  const bool hatched = colour & TileHatched;
  for (int y = std::max<int>(t.Y0, y0); y < std::min<int>(t.Y1, y1); ++y) {
    uint32_t* row = b.Pixels + size_t(y) * b.Stride;
    // The normal's y part is minus the slope of the height at the pixel's centre; it depends on y
    // alone, so once per row is enough.
    const float ny = -(2 * t.Surface[2] * (float(y) + 0.5f) + t.Surface[3]);
    for (int x = t.X0; x < t.X1; ++x) {
      const float nx = -(2 * t.Surface[0] * (float(x) + 0.5f) + t.Surface[1]);
      const float cosine = (nx * LightX + ny * LightY + LightZ) / std::sqrt(nx * nx + ny * ny + 1);
      float light = Ambient + Diffuse * std::max(0.0f, cosine);
      // Darkens two of every six pixels along a row; x + y counts from the buffer's corner, so the
      // stripes run on across bands.
      if (hatched && (x + y) % HatchPeriod < 2) light *= 0.55f;
      row[x] = Shade(rgb, light);
    }
  }
}

// A frame's border: its children cover the inside.
void PaintBorder(const TTreemapTile& t, const TPixelBuffer& b, int y0, int y1) {
  const uint32_t dark = 0xFF000000u | FrameColour;
  for (int y = std::max<int>(t.Y0, y0); y < std::min<int>(t.Y1, y1); ++y) {
    uint32_t* row = b.Pixels + size_t(y) * b.Stride;
    if (y == t.Y0 || y == t.Y1 - 1) std::fill(row + t.X0, row + t.X1, dark);
    else row[t.X0] = row[t.X1 - 1] = dark;
  }
}

}  // namespace pixels

using namespace pixels;

float CushionLight(const TTreemapTile& t, int x, int y) {
  const float nx = -(2 * t.Surface[0] * (float(x) + 0.5f) + t.Surface[1]);
  const float ny = -(2 * t.Surface[2] * (float(y) + 0.5f) + t.Surface[3]);
  const float cosine = (nx * LightX + ny * LightY + LightZ) / std::sqrt(nx * nx + ny * ny + 1);
  return std::min(1.0f, Ambient + Diffuse * std::max(0.0f, cosine));
}

bool RenderTreemap(const TTreemapLayout& layout, const TPixelBuffer& buffer, const TTileColour& colourOf,
                   unsigned threads, const std::atomic<bool>* cancel) {
  const std::vector<TTreemapTile>& tiles = layout.Tiles();
  const int height = std::min(buffer.Height, layout.Height());
  // Rows are clipped to the buffer, but tiles are painted to their full width, so a buffer
  // narrower than the layout is left untouched.
  if (tiles.empty() || height <= 0 || buffer.Width < layout.Width()) return true;
  // The colours read the items' names, which lie all over memory: shared among the threads too.
  std::vector<uint32_t> colours(tiles.size());
  const auto colourTiles = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (tiles[i].Kind != TTileKind::Frame) colours[i] = colourOf(tiles[i]);
  };
  // 10000 tiles allow two threads; the inner max keeps the upper bound at 1 or more, as clamp
  // requires.
  const unsigned c = std::clamp(threads, 1u, unsigned(std::max<size_t>(1, tiles.size() / MinTilesPerThread)));
  RunShared(c, [&](unsigned k) { colourTiles(tiles.size() * k / c, tiles.size() * (k + 1) / c); });
  if (cancel && cancel->load(std::memory_order_relaxed)) return false;
  const auto paintRows = [&](int y0, int y1) {
    for (size_t i = 0; i < tiles.size(); ++i) {
      const TTreemapTile& t = tiles[i];
      if (t.Y1 <= y0 || t.Y0 >= y1) {
        // The loop's ++i then lands on End, the first tile behind the subtree.
        if (t.Kind == TTileKind::Frame) i = t.End - 1;  // nothing below it in these rows either
        continue;
      }
      if (cancel && cancel->load(std::memory_order_relaxed)) return;
      if (t.Kind == TTileKind::Frame) PaintBorder(t, buffer, y0, y1);
      else PaintLeaf(t, colours[i], buffer, y0, y1);
    }
  };
  // 100 rows allow three bands, 0 to 33, 33 to 66 and 66 to 100, without gap or overlap.
  const unsigned n = std::clamp(threads, 1u, unsigned(std::max(1, height / MinRowsPerThread)));
  RunShared(n, [&](unsigned k) { paintRows(int(height * k / n), int(height * (k + 1) / n)); });
  // paintRows returns nothing, so a stop is noticed here; a cancel set after the last row also
  // gives false.
  return !(cancel && cancel->load(std::memory_order_relaxed));
}

}  // namespace tarvelo
