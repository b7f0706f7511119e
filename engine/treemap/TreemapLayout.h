#pragma once
// The treemap's layout: a folder of the folder model as nested rectangles whose areas are the
// sizes, squarified (each row of tiles chosen so that its worst aspect ratio is the smallest),
// with the surface of a cushion for each tile. Files are tiles, folders frames around their
// children. Only what covers a pixel is laid out one by one: the children too small for a pixel
// share one tile, and a folder whose frame has no room inside is one tile, so the work follows
// the pixels, not the entries. Plain C++, no Qt: it runs on any thread, and the CLI uses it.
#include "FolderModel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvelo {

enum class TTileKind : uint8_t {
  File,       // a file
  Folder,     // a folder (or file group) shown as one tile: too small to show what it holds
  Frame,      // a folder whose children lie inside, within its border
  Rest,       // the children of Node too small for a pixel each, as one tile
  FreeSpace,  // the drive's free space beside the root's children
};

// One rectangle in pixels, X1 and Y1 exclusive. Tiles come in pre-order: a frame, then its
// subtree up to End; every tile lies inside the frames before it that it belongs to.
struct TTreemapTile {
  int16_t X0, Y0, X1, Y1;
  uint32_t Node;     // the item; a Rest tile's folder; NoNode for free space
  uint32_t End;      // the index behind this tile's subtree
  float Surface[4];  // the cushion: coefficients of x², x, y², y of its height
  uint16_t Depth;    // 0 for the root's tile
  TTileKind Kind;
  uint8_t Unused = 0;

  int Width() const { return X1 - X0; }
  int Height() const { return Y1 - Y0; }
  bool Contains(int x, int y) const { return x >= X0 && x < X1 && y >= Y0 && y < Y1; }
};

struct TTreemapOptions {
  static constexpr int MaxSide = 16384;

  int Width = 0;
  int Height = 0;
  uint32_t Root = 0;             // the folder shown (the zoom), a node of the model
  uint64_t FreeSpace = 0;        // bytes shown as one more tile beside the root's children
  int FrameBorder = 1;           // pixels between a frame and its children
  int MinFrameSide = 4;          // a folder narrower or lower than this is one tile
  double MinTileArea = 1.0;      // square pixels: smaller children share their folder's Rest tile
  bool SliceAndDice = false;     // the plain layout (rows alternating per level), for comparison
  double CushionHeight = 0.5;    // the ridge of the root's cushion
  double CushionFalloff = 0.75;  // each level's ridge against its parent's
  // Set from another thread: the layout stops soon and returns what it has (Cancelled).
  const std::atomic<bool>* Cancel = nullptr;
};

class TTreemapLayout {
public:
  static constexpr size_t NoTile = SIZE_MAX;

  // Lays out options.Root of nodes (entries marked deleted left out, zero sizes take no area).
  void Build(const TFolderModel& nodes, const TTreemapOptions& options);

  const std::vector<TTreemapTile>& Tiles() const { return TileList; }
  int Width() const { return W; }
  int Height() const { return H; }
  uint32_t Root() const { return RootNode; }
  bool Cancelled() const { return WasCancelled; }

  // The deepest tile at a point (a frame's border gives the frame), or NoTile.
  size_t HitTest(int x, int y) const;
  // The tile that shows node: its own, else that of the nearest ancestor laid out (a folder
  // shown as one tile, or the Rest tile of a folder holding it); NoTile outside the root.
  size_t FindNode(const TFolderModel& nodes, uint32_t node) const;
  size_t Bytes() const { return TileList.capacity() * sizeof(TTreemapTile); }

private:
  friend class TTreemapRun;
  std::vector<TTreemapTile> TileList;
  int W = 0, H = 0;
  uint32_t RootNode = TFolderModel::NoNode;
  bool WasCancelled = false;
};

// What a tile's size is read from: a node's total (a file's size; a group's, its files').
uint64_t TileSize(const TFileEntry& entry);
bool TileDeleted(const TFileEntry& entry);

}  // namespace tarvelo
