#pragma once
// Tiles framed for what another view selected (the files of a type or an age of the statistics):
// found among a picture's tiles and drawn into a transparent overlay of the picture's size, both
// on the renderer's thread, so that the window only draws one image over the picture.
#include "StatisticsFilter.h"
#include "TreemapLayout.h"

#include <QImage>
#include <atomic>
#include <memory>
#include <vector>

namespace tarvelo {

struct TTreemapFrame;

// Yellow outside, black inside: seen on every kind's colour, and unlike the selection's frame.
inline constexpr QRgb HighlightOuterColour = 0xFFFFFF00;
inline constexpr QRgb HighlightInnerColour = 0xFF000000;

struct TTreemapHighlight {
  const TTreemapFrame* Frame = nullptr;  // the picture whose tiles these are
  std::vector<size_t> Tiles;             // of its layout
  QImage Overlay;                        // the frames, transparent elsewhere
  uint64_t Generation = 0;
};

// The file tiles of frame whose files match; null when cancel was seen first.
std::shared_ptr<TTreemapHighlight> HighlightTiles(const TTreemapFrame& frame, TStatisticsMatch& match,
                                                  const std::atomic<bool>* cancel);

}  // namespace tarvelo
