#pragma once
// The treemap's picture: every tile that shows an item painted as a cushion lit from the upper
// left (van Wijk and van de Wetering's cushion treemaps), the frames' borders dark, into a plain
// buffer of 32-bit pixels 0xAARRGGBB (QImage's Format_RGB32, and what the PNG writer takes).
// Rows are shared among threads.
#include "TreemapLayout.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace tarvelo {

// A tile's colour 0xRRGGBB; with TileHatched, striped as an item that is gone.
inline constexpr uint32_t TileHatched = 0x01000000;
inline constexpr uint32_t DeletedTileColour = 0xA0A0A0;
inline constexpr uint32_t FrameColour = 0x2A2E34;
inline constexpr uint32_t FreeSpaceColour = 0xF4F4F0;
inline constexpr uint32_t FolderTileColour = 0xB4AA96;  // a folder too small to show inside

struct TPixelBuffer {
  uint32_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  size_t Stride = 0;  // pixels from one row to the next
};

// The colour of each tile that is not a frame, asked from several threads at once.
using TTileColour = std::function<uint32_t(const TTreemapTile& tile)>;

// Paints layout into buffer (of the layout's size at least); false when cancel was seen first.
bool RenderTreemap(const TTreemapLayout& layout, const TPixelBuffer& buffer, const TTileColour& colourOf,
                   unsigned threads = 1, const std::atomic<bool>* cancel = nullptr);

// The cushion's brightness at a pixel of a tile, 0 to 1.
float CushionLight(const TTreemapTile& tile, int x, int y);

}  // namespace tarvelo
