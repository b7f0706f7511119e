/*
 * Draws a scan as a treemap and writes it as an RGB PNG. The entries are sorted into tree order
 * and built into a folder model, the chosen folder is laid out as tiles, the tiles are painted
 * into a pixel buffer, and libpng writes that buffer row by row. An unknown folder raises an error
 * before any byte reaches the output.
 */
#include "Treemap.h"

#include "FolderModel.h"
#include "TextConv.h"
#include "TileCategory.h"
#include "TreeOrder.h"
#include "TreemapPixels.h"

#include <png.h>
#include <thread>
#include <vector>

namespace tarvelo::cli {

namespace {

uint32_t FindFolder(const TNTFS_FILES& engine, const TFolderModel& nodes, const std::string& path) {
  if (path.empty()) return 0;
  const std::u16string want = ToUtf16(path);
  // The cheap tests come first, so a full path is built only for nodes that have children. An
  // empty folder is therefore not found.
  for (uint32_t n = 0; n < nodes.Count(); ++n)
    if (nodes.ChildCount(n) > 0 && !nodes.IsFileGroup(n) && engine.FullPath(nodes.Entry(n)) == want) return n;
  throw TEngineError("No folder " + path + " in the scan");
}

void WritePng(const std::vector<uint32_t>& pixels, int width, int height, std::FILE* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw TEngineError("Cannot write the picture: out of memory");
  }
  std::vector<uint8_t> row(size_t(width) * 3);
  // libpng reports errors by jumping back here. The row buffer is created earlier because a jump
  // must not skip a destructor; keep objects that own memory out of the code below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw TEngineError("Cannot write the picture");
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* p = pixels.data() + size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      // Pixels hold red in bits 16 to 23, then green, then blue: 0xFF336699 gives 33, 66, 99, and
      // the top byte is dropped.
      row[3 * x] = uint8_t(p[x] >> 16);
      row[3 * x + 1] = uint8_t(p[x] >> 8);
      row[3 * x + 2] = uint8_t(p[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace

bool TreemapAvailable() { return true; }

void WriteTreemapPng(TNTFS_FILES& engine, const std::string& rootPath, int width, int height, std::FILE* out) {
  SortTreeOrder(engine.Entries);
  TFolderModel nodes;
  nodes.Build(engine.Entries, engine.Directories.Find(5));
  if (nodes.Empty()) throw TEngineError("The scan has no root folder");
  TTreemapOptions options;
  options.Width = width;
  options.Height = height;
  options.Root = FindFolder(engine, nodes, rootPath);
  TTreemapLayout layout;
  layout.Build(nodes, options);
  std::vector<uint32_t> pixels(size_t(layout.Width()) * layout.Height(), 0xFF000000u);
  TTileCategories categories;
  RenderTreemap(
      layout, {pixels.data(), layout.Width(), layout.Height(), size_t(layout.Width())},
      [&](const TTreemapTile& t) {
        if (t.Kind == TTileKind::File) return TileCategoryColour(categories.OfName(nodes.Entry(t.Node)->NameView()));
        // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one
        // thread.
        return FolderTileColour;
      },
      std::max(1u, std::thread::hardware_concurrency()));
  WritePng(pixels, layout.Width(), layout.Height(), out);
}

}  // namespace tarvelo::cli
