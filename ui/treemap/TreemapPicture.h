#pragma once
// The treemap's picture as the window and the CLI's PNG show it: the cushions of the layout in
// the categories' colours, and the labels of the tiles that have room for a name and a size.
#include "TileCategory.h"
#include "TreemapLayout.h"
#include "SizeFormat.h"

#include <QFont>
#include <QImage>
#include <QLocale>
#include <atomic>

namespace tarvelo {

struct TPictureOptions {
  bool Labels = true;
  TDisplayUnit Unit = TDisplayUnit::Dynamic;
  QLocale Locale;
  QFont Font;
  unsigned Threads = 1;
  const std::atomic<bool>* Cancel = nullptr;
};

// The colour of a tile: its file's category, a folder too small to open, free space.
uint32_t TileColour(const TFolderModel& nodes, TTileCategories& categories, const TTreemapTile& tile);
// The text a tile's label or tooltip names it by: a file's or folder's name, "N files" for a
// file group, "Free space".
QString TileName(const TFolderModel& nodes, const TTreemapTile& tile);

// Paints layout into a new image of its size; a null image when cancelled.
QImage PaintTreemapPicture(const TTreemapLayout& layout, const TFolderModel& nodes, TTileCategories& categories,
                           const TPictureOptions& options);

// Black or white, whichever reads better on rgb.
QColor LabelColourOn(QRgb rgb);

}  // namespace tarvelo
