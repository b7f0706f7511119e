#include "TreemapLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvelo {

// Not anonymous: the walk's class, which the layout befriends, holds these.
namespace layout {

constexpr uint32_t CancelCheckEvery = 1024;  // items between looks at the cancel flag
constexpr uint32_t PrefetchAhead = 8;

// Rectangles stay in doubles until a tile is made: neighbours share the very same edge value,
// so their rounded edges meet without gaps or overlaps, and a child's never leave its parent's.
struct TBox {
  double X0, Y0, X1, Y1;
  double Width() const { return X1 - X0; }
  double Height() const { return Y1 - Y0; }
};

int16_t Pixel(double v) { return static_cast<int16_t>(std::floor(v + 0.5)); }

// A child about to be placed: its area in square pixels and what it shows.
struct TItem {
  double Area;
  uint64_t Size;
  uint32_t Node;
  TTileKind Kind;  // File for nodes until they are placed; Rest and FreeSpace as they are
};

// Work of the walk: a child with its box, or the end of a frame's subtree.
struct TPending {
  TBox Box;
  uint32_t Node;
  uint32_t Parent;  // the tile of its frame; for a close: the frame itself
  TTileKind Kind;
  bool Close;
};

void AddRidge(double x1, double x2, double h, float& square, float& linear) {
  square -= static_cast<float>(4 * h / (x2 - x1));
  linear += static_cast<float>(4 * h * (x2 + x1) / (x2 - x1));
}

// The worst aspect ratio of a row of areas (largest max, smallest min) along a side.
double Worst(double side, double sum, double max, double min) {
  const double s2 = side * side;
  return std::max(s2 * max / (sum * sum), sum * sum / (s2 * min));
}

}  // namespace layout

using namespace layout;

class TTreemapRun {
public:
  TTreemapRun(TTreemapLayout& layout, const TFolderModel& nodes, const TTreemapOptions& options)
      : L(layout), Nodes(nodes), O(options) {}

  void Run(TBox whole) {
    Pending.push_back({whole, O.Root, TFolderModel::NoNode, TTileKind::File, false});
    uint32_t count = 0;
    while (!Pending.empty()) {
      if (O.Cancel && ++count % CancelCheckEvery == 0 && O.Cancel->load(std::memory_order_relaxed)) {
        L.WasCancelled = true;
        return;
      }
      const TPending p = Pending.back();
      Pending.pop_back();
      if (p.Close) L.TileList[p.Parent].End = static_cast<uint32_t>(L.TileList.size());
      else Place(p);
    }
  }

private:
  void Place(const TPending& p) {
    TTreemapTile t{Pixel(p.Box.X0), Pixel(p.Box.Y0), Pixel(p.Box.X1), Pixel(p.Box.Y1), p.Node, 0, {}, 0, p.Kind};
    if (t.Width() <= 0 || t.Height() <= 0) return;  // thinner than half a pixel: not shown
    if (p.Parent != TFolderModel::NoNode) {
      const TTreemapTile& parent = L.TileList[p.Parent];
      std::copy(std::begin(parent.Surface), std::end(parent.Surface), std::begin(t.Surface));
      t.Depth = static_cast<uint16_t>(parent.Depth + 1);
    }
    while (Heights.size() <= t.Depth) Heights.push_back(O.CushionHeight * std::pow(O.CushionFalloff, Heights.size()));
    const double h = Heights[t.Depth];
    AddRidge(p.Box.X0, p.Box.X1, h, t.Surface[0], t.Surface[1]);
    AddRidge(p.Box.Y0, p.Box.Y1, h, t.Surface[2], t.Surface[3]);
    const auto index = static_cast<uint32_t>(L.TileList.size());
    t.End = index + 1;
    if (p.Kind == TTileKind::File) {
      const bool folder = Nodes.ChildCount(p.Node) > 0 || Nodes.Entry(p.Node)->IsFolder();
      t.Kind = folder ? TTileKind::Folder : TTileKind::File;
    }
    L.TileList.push_back(t);
    if (t.Kind != TTileKind::Folder || Nodes.ChildCount(p.Node) == 0) return;
    if (t.Width() < O.MinFrameSide || t.Height() < O.MinFrameSide) return;
    const double b = O.FrameBorder;
    const TBox inner{p.Box.X0 + b, p.Box.Y0 + b, p.Box.X1 - b, p.Box.Y1 - b};
    if (inner.Width() <= 0 || inner.Height() <= 0) return;
    Pending.push_back({{}, p.Node, index, TTileKind::Frame, true});
    const size_t before = Pending.size();
    LayOutChildren(p.Node, index, inner);
    // A folder whose children all take no room stays one tile.
    if (Pending.size() == before) Pending.pop_back();
    else L.TileList[index].Kind = TTileKind::Frame;
  }

  void CollectChildren(uint32_t node, const TBox& box) {
    Items.clear();
    double total = 0;
    for (uint32_t row = 0, n = Nodes.ChildCount(node); row < n; ++row) {
      // The entries lie all over memory: the next ones are asked for early.
      if (row + PrefetchAhead < n) __builtin_prefetch(Nodes.Entry(Nodes.Child(node, row + PrefetchAhead)));
      const uint32_t child = Nodes.Child(node, row);
      const TFileEntry& e = *Nodes.Entry(child);
      const uint64_t size = TileSize(e);
      if (size == 0 || TileDeleted(e)) continue;
      Items.push_back({0, size, child, TTileKind::File});
      total += static_cast<double>(size);
    }
    if (node == O.Root && O.FreeSpace > 0) {
      // The free tile takes its share of the whole drive: against the used space the root
      // shows (a drive's), not against what the scan found, which may be less.
      const double used = std::max(total, static_cast<double>(Nodes.Entry(node)->TotalSize()));
      const double free = total > 0 ? static_cast<double>(O.FreeSpace) * total / used : double(O.FreeSpace);
      Items.push_back({0, static_cast<uint64_t>(free), TFolderModel::NoNode, TTileKind::FreeSpace});
      total += free;
    }
    if (total <= 0) return Items.clear();
    const double scale = box.Width() * box.Height() / total;
    // Only the children that cover a pixel are sorted and placed one by one.
    double rest = 0;
    uint64_t restSize = 0;
    const auto small = std::partition(Items.begin(), Items.end(), [&](TItem& item) {
      item.Area = static_cast<double>(item.Size) * scale;
      return item.Area >= O.MinTileArea;
    });
    for (auto i = small; i != Items.end(); ++i) rest += i->Area, restSize += i->Size;
    Items.erase(small, Items.end());
    std::sort(Items.begin(), Items.end(),
              [](const TItem& a, const TItem& b) { return a.Size != b.Size ? a.Size > b.Size : a.Node < b.Node; });
    if (rest > 0) {
      const TItem item{rest, restSize, node, TTileKind::Rest};
      const auto at = std::upper_bound(Items.begin(), Items.end(), item,
                                       [](const TItem& a, const TItem& b) { return a.Size > b.Size; });
      Items.insert(at, item);
    }
  }

  void LayOutChildren(uint32_t node, uint32_t frame, const TBox& box) {
    CollectChildren(node, box);
    if (Items.empty()) return;
    Boxes.resize(Items.size());
    if (O.SliceAndDice) SliceAndDice(box, L.TileList[frame].Depth % 2 == 0);
    else Squarify(box);
    // Pushed backwards: the walk takes them in layout order, the largest first.
    for (size_t i = Items.size(); i-- > 0;) Pending.push_back({Boxes[i], Items[i].Node, frame, Items[i].Kind, false});
  }

  void SliceAndDice(TBox box, bool across) {
    double sum = 0;
    for (const TItem& item : Items) sum += item.Area;
    const double from = across ? box.X0 : box.Y0, length = across ? box.Width() : box.Height();
    double acc = 0, edge = from;
    for (size_t i = 0; i < Items.size(); ++i) {
      acc += Items[i].Area;
      const double next = i + 1 == Items.size() ? from + length : from + length * acc / sum;
      Boxes[i] = across ? TBox{edge, box.Y0, next, box.Y1} : TBox{box.X0, edge, box.X1, next};
      edge = next;
    }
  }

  // Bruls, Huizing and van Wijk's squarified layout: rows along the shorter side of what is left,
  // each grown while its worst aspect ratio improves.
  void Squarify(TBox box) {
    const size_t n = Items.size();
    size_t i = 0;
    while (i < n) {
      const bool column = box.Width() >= box.Height();  // the row stands at the left
      const double side = column ? box.Height() : box.Width();
      double sum = 0, worst = std::numeric_limits<double>::infinity();
      size_t j = i;
      while (j < n) {
        const double next = Worst(side, sum + Items[j].Area, Items[i].Area, Items[j].Area);
        if (j > i && next > worst) break;
        worst = next;
        sum += Items[j++].Area;
      }
      double rest = 0;
      for (size_t k = j; k < n; ++k) rest += Items[k].Area;
      // The last row takes what is left, whatever the sums' rounding left of it.
      const double from = column ? box.X0 : box.Y0, to = column ? box.X1 : box.Y1;
      const double edge = j == n ? to : from + (to - from) * sum / (sum + rest);
      const double start = column ? box.Y0 : box.X0, length = side;
      double acc = 0, pos = start;
      for (size_t k = i; k < j; ++k) {
        acc += Items[k].Area;
        const double next = k + 1 == j ? start + length : start + length * acc / sum;
        Boxes[k] = column ? TBox{from, pos, edge, next} : TBox{pos, from, next, edge};
        pos = next;
      }
      (column ? box.X0 : box.Y0) = edge;
      i = j;
    }
  }

  TTreemapLayout& L;
  const TFolderModel& Nodes;
  const TTreemapOptions& O;
  std::vector<TPending> Pending;
  std::vector<TItem> Items;
  std::vector<TBox> Boxes;
  std::vector<double> Heights;  // of the cushions' ridges, by depth
};

uint64_t TileSize(const TFileEntry& entry) { return entry.TotalSize(); }
bool TileDeleted(const TFileEntry& entry) { return entry.Deleted != 0; }

void TTreemapLayout::Build(const TFolderModel& nodes, const TTreemapOptions& options) {
  TileList.clear();
  W = std::clamp(options.Width, 0, TTreemapOptions::MaxSide);
  H = std::clamp(options.Height, 0, TTreemapOptions::MaxSide);
  RootNode = options.Root;
  WasCancelled = false;
  if (nodes.Empty() || options.Root >= nodes.Count() || W == 0 || H == 0) {
    RootNode = TFolderModel::NoNode;
    return;
  }
  TTreemapRun(*this, nodes, options).Run({0, 0, double(W), double(H)});
}

size_t TTreemapLayout::HitTest(int x, int y) const {
  if (TileList.empty() || !TileList[0].Contains(x, y)) return NoTile;
  size_t best = 0;
  for (;;) {
    size_t j = best + 1;
    while (j < TileList[best].End && !TileList[j].Contains(x, y)) j = TileList[j].End;
    if (j >= TileList[best].End) return best;
    best = j;
  }
}

size_t TTreemapLayout::FindNode(const TFolderModel& nodes, uint32_t node) const {
  if (TileList.empty() || node >= nodes.Count()) return NoTile;
  std::vector<uint32_t> path;  // node up to the root shown
  for (uint32_t n = node; n != RootNode; n = nodes.Parent(n)) {
    if (n == TFolderModel::NoNode) return NoTile;
    path.push_back(n);
  }
  size_t at = 0;
  while (!path.empty()) {
    const uint32_t want = path.back();
    size_t found = NoTile, rest = NoTile;
    for (size_t j = at + 1; j < TileList[at].End; j = TileList[j].End) {
      if (TileList[j].Kind == TTileKind::Rest) rest = j;
      else if (TileList[j].Node == want) found = j;
    }
    if (found == NoTile) return rest != NoTile ? rest : at;
    at = found;
    path.pop_back();
  }
  return at;
}

}  // namespace tarvelo
