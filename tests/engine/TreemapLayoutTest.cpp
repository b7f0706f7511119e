// The treemap's layout over trees of every awkward shape, and the pixels it paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "TableBuilder.h"
#include "TileCategory.h"
#include "TreeOrder.h"
#include "TreemapLayout.h"
#include "TreemapPixels.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace treemap_test {

// Widens each char to one UTF-16 unit, which is right for ASCII prefixes only: Name("f", 12) gives
// u"f12".
std::u16string Name(const char* prefix, int i) {
  std::u16string s;
  for (const char* p = prefix; *p; ++p) s += char16_t(*p);
  for (char c : std::to_string(i)) s += char16_t(c);
  return s;
}

// A table and the folder model built from it. Finish is called once, after the last entry is
// added: the totals come first because the tree order ranks siblings by size, and the model is
// then built from the sorted list.
struct TTree {
  TTable Table;
  TFolderModel Nodes;
  void Finish() {
    TNTFS_FILES& engine = Table.Engine();
    engine.ComputeTotals(false);
    SortTreeOrder(engine.Entries);
    // Record 5 is the number TTable gives its root, so the root must have been added before this
    // lookup.
    Nodes.Build(engine.Entries, engine.Directories.Find(5));
  }
};

using TTreeMaker = std::function<void(TTable&, TFileEntry* root)>;

// Make gets a table that already has its root and only adds entries below it; the test calls
// Finish afterwards.
struct TLayoutCase {
  const char* Name;
  TTreeMaker Make;
};

const TLayoutCase LayoutCases[] = {
    {"one file", [](TTable& t, TFileEntry* r) { t.File(r, u"a.txt", 1234); }},
    {"equal sizes",
     [](TTable& t, TFileEntry* r) {
       TFileEntry* d = t.Folder(r, u"d");
       // Odd files go to the root and even ones to d, 30 each, so a folder competes with files of
       // equal size.
       for (int i = 0; i < 60; ++i) t.File(i % 2 ? r : d, Name("f", i), 4096);
     }},
    {"one huge, many tiny",
     [](TTable& t, TFileEntry* r) {
       t.File(r, u"huge.iso", uint64_t(1) << 40);
       TFileEntry* d = t.Folder(r, u"tiny");
       // Every third file goes into the folder, 1,667 of the 5,000. With sizes of 1 to 7 bytes
       // beside 2^40, their shares come to far less than a pixel.
       for (int i = 0; i < 5000; ++i) t.File(i % 3 ? r : d, Name("t", i), 1 + i % 7);
     }},
    {"zero sizes",
     [](TTable& t, TFileEntry* r) {
       // Covers a folder whose files are all empty, a folder with nothing in it, and empty files
       // among siblings that have a size: the even ones get 100, 300, 500, 700 and 900 bytes.
       TFileEntry* empty = t.Folder(r, u"empty");
       for (int i = 0; i < 10; ++i) t.File(empty, Name("z", i), 0);
       t.Folder(r, u"nothing");
       for (int i = 0; i < 10; ++i) t.File(r, Name("s", i), i % 2 ? 0 : 100 * (i + 1));
     }},
    {"chain 256 deep",
     [](TTable& t, TFileEntry* r) {
       TFileEntry* d = r;
       for (int i = 0; i < 256; ++i) {
         d = t.Folder(d, Name("level", i));
         // Levels 0, 16 and so on up to 240 get a side file, 16 in all, so some folders on the way
         // down hold a file beside the next folder and the others hold that folder alone.
         if (i % 16 == 0) t.File(d, Name("side", i), 1000);
       }
       t.File(d, u"bottom.bin", 100000);
     }},
    {"100,000 siblings",
     [](TTable& t, TFileEntry* r) {
       uint32_t seed = 1;
       for (int i = 0; i < 100000; ++i) {
         // A linear congruential step that wraps at 32 bits, so the sizes are the same on every
         // run and platform. The shift below drops the lowest bits, which repeat after short
         // periods in such a generator.
         seed = seed * 1103515245u + 12345u;
         // Every thousandth file is 50,000,000 bytes larger, which makes 100 files that stand out
         // among 100,000.
         t.File(r, Name("s", i), (seed >> 8) % 100000 + (i % 1000 == 0 ? 50000000 : 0));
       }
     }},
    {"mixed folders",
     [](TTable& t, TFileEntry* r) {
       uint32_t seed = 3;
       for (int f = 0; f < 40; ++f) {
         TFileEntry* d = t.Folder(r, Name("d", f));
         TFileEntry* e = t.Folder(d, u"inner");
         for (int i = 0; i < 1 + f * 7; ++i) {
           seed = seed * 1103515245u + 12345u;
           // Folder f holds 1 + 7f files, up to 274, and their sizes stay below 1000 << (f % 12),
           // so the limit runs from 1,000 to 2,048,000 and starts again every twelve folders.
           t.File(i % 3 ? d : e, Name("x", i), (seed >> 4) % (1000u << (f % 12)));
         }
       }
     }},
};

// The narrow panels leave a frame little or no room inside its border: at 4000 by 3 one row
// remains, and at 1 by 1 none.
const std::pair<int, int> PanelSizes[] = {{1600, 1000}, {333, 257}, {4000, 3}, {3, 2000}, {1, 1}, {7, 5}};

// Each pixel's deepest tile, from the leaves and the frames' borders, drawn independently of the
// layout's own hit test; a second cover of a pixel is an overlap.
std::vector<int32_t> Owners(const TTreemapLayout& layout, int borders, std::string& fault) {
  // -1 marks a pixel no tile has claimed. The caller looks for it afterwards, so a gap between a
  // frame's children shows up there.
  std::vector<int32_t> owner(size_t(layout.Width()) * layout.Height(), -1);
  const auto& tiles = layout.Tiles();
  for (size_t i = 0; i < tiles.size(); ++i) {
    const TTreemapTile& t = tiles[i];
    for (int y = t.Y0; y < t.Y1; ++y)
      for (int x = t.X0; x < t.X1; ++x) {
        // A frame claims only its border and leaves the inside to its children; tiles of other
        // kinds claim their whole rectangle. X1 and Y1 are exclusive.
        const bool inside = t.Kind == TTileKind::Frame && x >= t.X0 + borders && x < t.X1 - borders &&
                            y >= t.Y0 + borders && y < t.Y1 - borders;
        if (inside) continue;
        int32_t& o = owner[size_t(y) * layout.Width() + x];
        // Only the first overlap is kept as the message; later ones still overwrite the owner.
        if (o != -1 && fault.empty()) fault = "tiles " + std::to_string(o) + " and " + std::to_string(i) + " overlap";
        o = int32_t(i);
      }
  }
  return owner;
}

// Area-weighted mean aspect ratio of the tiles that show items.
double MeanAspect(const TTreemapLayout& layout) {
  // Frames are left out because their children already cover the area. Weighting by area keeps
  // slivers from dominating: a 4 by 1 tile and a 2 by 2 tile give (4 * 4 + 4 * 1) / 8 = 2.5.
  double sum = 0, weight = 0;
  for (const TTreemapTile& t : layout.Tiles()) {
    if (t.Kind == TTileKind::Frame) continue;
    const double w = t.Width(), h = t.Height(), a = w * h;
    sum += a * std::max(w, h) / std::min(w, h);
    weight += a;
  }
  return weight > 0 ? sum / weight : 1;
}

}  // namespace treemap_test

using namespace treemap_test;

// Builds each tree once and lays it out in every panel size. The assertions on tile sizes and End
// come first, since the later steps index and divide by them.
TEST(TreemapLayout, TreesOfEveryShapeFillTheirFramesInProportion) {
  for (const TLayoutCase& c : LayoutCases) {
    TTree tree;
    TFileEntry* root = tree.Table.Root();
    c.Make(tree.Table, root);
    tree.Finish();
    const TFolderModel& nodes = tree.Nodes;
    for (const auto& [w, h] : PanelSizes) {
      SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(w) + "x" + std::to_string(h));
      TTreemapOptions options;
      options.Width = w;
      options.Height = h;
      TTreemapLayout layout;
      layout.Build(nodes, options);
      const auto& tiles = layout.Tiles();
      ASSERT_FALSE(tiles.empty());
      EXPECT_EQ(tiles[0].Node, 0u);
      // Tiles are stored parent first, and End is the index just past a tile's last descendant, so
      // the first tile's End is the whole count.
      EXPECT_EQ(tiles[0].End, tiles.size());
      EXPECT_EQ(tiles[0].X1 - tiles[0].X0, w);
      for (size_t i = 0; i < tiles.size(); ++i) {
        const TTreemapTile& p = tiles[i];
        ASSERT_GT(p.Width(), 0);
        ASSERT_GT(p.Height(), 0);
        ASSERT_LE(p.End, tiles.size());
        ASSERT_GT(p.End, i);
        if (p.Kind != TTileKind::Frame) {
          ASSERT_EQ(p.End, i + 1) << "a leaf with children";
          continue;
        }
        // Children inside the border, areas as their sizes' share of the inside.
        const int ix0 = p.X0 + 1, iy0 = p.Y0 + 1, ix1 = p.X1 - 1, iy1 = p.Y1 - 1;
        // The sum takes all children from the model, also those the layout merged into a Rest
        // tile; leaving them out would make the expected share of the others too large.
        double sum = 0;
        for (uint32_t row = 0; row < nodes.ChildCount(p.Node); ++row)
          sum += double(TileSize(*nodes.Entry(nodes.Child(p.Node, row))));
        const double inner = double(ix1 - ix0) * (iy1 - iy0);
        // Jumping to End skips a child's own subtree, so only direct children are compared with
        // this frame.
        for (size_t j = i + 1; j < p.End; j = tiles[j].End) {
          const TTreemapTile& t = tiles[j];
          ASSERT_TRUE(t.X0 >= ix0 && t.Y0 >= iy0 && t.X1 <= ix1 && t.Y1 <= iy1) << "tile " << j << " leaves " << i;
          ASSERT_EQ(t.Depth, p.Depth + 1);
          // A Rest tile stands for several children and has no single size to compare, so only its
          // place and depth are checked.
          if (t.Kind == TTileKind::Rest) continue;
          ASSERT_EQ(nodes.Parent(t.Node), p.Node);
          const double share = double(TileSize(*nodes.Entry(t.Node))) / sum;
          // Rounding an edge to whole pixels can add or remove about a row or a column, and the
          // parent's own rounding passes down by share. A 40 by 30 tile with a quarter of a 100 by
          // 60 frame may be off by 71 + 161 * 0.25 = 111.25 pixels.
          const double slack = t.Width() + t.Height() + 1 + (p.Width() + p.Height() + 1) * share;
          EXPECT_NEAR(double(t.Width()) * t.Height(), inner * share, slack) << "tile " << j;
        }
      }
      // Every pixel shows exactly one tile, and the hit test finds that one.
      std::string fault;
      const std::vector<int32_t> owner = Owners(layout, options.FrameBorder, fault);
      ASSERT_EQ(fault, "");
      for (size_t i = 0; i < owner.size(); ++i) ASSERT_NE(owner[i], -1) << "pixel " << i << " uncovered";
      uint32_t seed = 5;
      for (int k = 0; k < 3000; ++k) {
        // 3,000 repeatable samples stand in for a full comparison, which would take 1.6 million
        // hit tests in the largest panel.
        seed = seed * 1103515245u + 12345u;
        const int x = int((seed >> 8) % uint32_t(w)), y = int((seed >> 4) % uint32_t(h));
        ASSERT_EQ(layout.HitTest(x, y), size_t(owner[size_t(y) * w + x])) << "pixel " << x << "," << y;
      }
      // A frame's border is the frame's own, at its corners too.
      for (size_t i = 0, frames = 0; i < tiles.size() && frames < 100; ++i) {
        if (tiles[i].Kind != TTileKind::Frame) continue;
        // Only frames count towards the limit of 100, so a long run of leaves does not use it up.
        ++frames;
        EXPECT_EQ(layout.HitTest(tiles[i].X0, tiles[i].Y0), i);
        EXPECT_EQ(layout.HitTest(tiles[i].X1 - 1, tiles[i].Y1 - 1), i);
        EXPECT_EQ(layout.HitTest(tiles[i].X0, (tiles[i].Y0 + tiles[i].Y1) / 2), i);
      }
      // One point lies just before the first column and one just past the last, as valid x values
      // run from 0 to w - 1.
      EXPECT_EQ(layout.HitTest(-1, 0), TTreemapLayout::NoTile);
      EXPECT_EQ(layout.HitTest(w, h - 1), TTreemapLayout::NoTile);
      // Squarified rows are never worse than slices.
      TTreemapOptions slices = options;
      slices.SliceAndDice = true;
      TTreemapLayout plain;
      plain.Build(nodes, slices);
      // The small allowance covers rounding and layouts that come out alike: in a 1 by 1 panel
      // both means are 1.
      EXPECT_LE(MeanAspect(layout), MeanAspect(plain) * 1.001 + 1e-9);
    }
  }
}

TEST(TreemapLayout, TinyChildrenShareATileAndSelectionsFindTheirTile) {
  TTree tree;
  TFileEntry* root = tree.Table.Root();
  tree.Table.File(root, u"big.bin", 1000000000);
  TFileEntry* d = tree.Table.Folder(root, u"d");
  // These files total 5,000,000 bytes, about 0.5 percent of the tree, or some 590 of the panel's
  // 120,000 pixels for all of them.
  for (int i = 0; i < 50000; ++i) tree.Table.File(d, Name("t", i), 100);
  tree.Finish();
  TTreemapOptions options;
  options.Width = 400;
  options.Height = 300;
  TTreemapLayout layout;
  layout.Build(tree.Nodes, options);
  // The cost follows the pixels: 50,000 files of a hundredth of a pixel each are one tile.
  EXPECT_LT(layout.Tiles().size(), 10u);
  // The root has two children; asking which one is the folder keeps the test independent of the
  // order the model gives them.
  const uint32_t big = tree.Nodes.Child(0, tree.Nodes.Entry(tree.Nodes.Child(0, 0))->IsFolder() ? 1 : 0);
  const uint32_t folder = tree.Nodes.Child(0, tree.Nodes.Entry(tree.Nodes.Child(0, 0))->IsFolder() ? 0 : 1);
  // The folder's files hang below a file group node, one level deeper than the folder's own
  // children, so a single file is reached through the group.
  const uint32_t group = tree.Nodes.Child(folder, 0);
  ASSERT_TRUE(tree.Nodes.IsFileGroup(group));
  const auto& tiles = layout.Tiles();
  EXPECT_EQ(tiles[layout.FindNode(tree.Nodes, big)].Node, big);
  EXPECT_EQ(tiles[layout.FindNode(tree.Nodes, folder)].Node, folder);
  // A file without a tile of its own must still lead to the tile that covers it, so that a
  // selection has something to show.
  const size_t rest = layout.FindNode(tree.Nodes, tree.Nodes.Child(group, 7));
  // The folder is a strip too thin for a frame, or its files the Rest of their group.
  EXPECT_TRUE(tiles[rest].Kind == TTileKind::Rest
                  ? tiles[rest].Node == group
                  : tiles[rest].Kind == TTileKind::Folder && tiles[rest].Node == folder);
  EXPECT_EQ(layout.HitTest((tiles[rest].X0 + tiles[rest].X1) / 2, (tiles[rest].Y0 + tiles[rest].Y1) / 2), rest);
  // Zoomed into the folder, its files have the room.
  options.Root = folder;
  layout.Build(tree.Nodes, options);
  // The same panel now has 120,000 pixels for 50,000 files, about 2.4 each, so many of them get
  // their own tile.
  EXPECT_GT(layout.Tiles().size(), 10000u);
  // The big file lies outside the zoomed folder, and the answer is NoTile and not some enclosing
  // tile.
  EXPECT_EQ(layout.FindNode(tree.Nodes, big), TTreemapLayout::NoTile);
  const size_t file = layout.FindNode(tree.Nodes, tree.Nodes.Child(group, 7));
  EXPECT_EQ(layout.Tiles()[file].Node, tree.Nodes.Child(group, 7));
  // Free space is one tile beside the root's children, as large as its share.
  options.Root = 0;
  // Equal to all the files together, 1,000,000,000 + 50,000 * 100, so free space should take half
  // of the 398 by 298 pixels inside the border. The tolerance of 400 is about one row or column.
  options.FreeSpace = 1005000000;
  layout.Build(tree.Nodes, options);
  const auto free = std::find_if(layout.Tiles().begin(), layout.Tiles().end(),
                                 [](const TTreemapTile& t) { return t.Kind == TTileKind::FreeSpace; });
  ASSERT_NE(free, layout.Tiles().end());
  EXPECT_NEAR(free->Width() * free->Height(), 398.0 * 298 / 2, 400);
}

TEST(TreemapLayout, CancelStopsTheWalk) {
  TTree tree;
  TFileEntry* root = tree.Table.Root();
  for (int i = 0; i < 20000; ++i) tree.Table.File(root, Name("f", i), 100);
  tree.Finish();
  // The flag is set before Build starts, so the result does not depend on timing between threads.
  std::atomic<bool> cancel{true};
  TTreemapOptions options;
  options.Width = 1600;
  options.Height = 1000;
  options.Cancel = &cancel;
  TTreemapLayout layout;
  layout.Build(tree.Nodes, options);
  EXPECT_TRUE(layout.Cancelled());
  // Each file would have about 80 pixels, enough for a tile of its own, so a count this far below
  // 20,000 comes from the stop and not from merging. Tiles placed before the flag was noticed are
  // allowed.
  EXPECT_LT(layout.Tiles().size(), 2000u);
}

TEST(TreemapPixels, ColoursFollowTheCategoriesAndCushionsAreLitFromTheUpperLeft) {
  TTree tree;
  TFileEntry* root = tree.Table.Root();
  tree.Table.File(root, u"Photo.JPG", 4000);
  tree.Table.File(root, u"movie.mkv", 3000);
  tree.Table.File(root, u"notes.weird", 2000);
  tree.Table.File(root, u"$MFT", 1000);
  tree.Table.File(root, u"PageFile.sys", 900);
  tree.Finish();
  TTreemapOptions options;
  options.Width = 200;
  options.Height = 100;
  TTreemapLayout layout;
  layout.Build(tree.Nodes, options);
  std::vector<uint32_t> pixels(200 * 100);
  int asked = 0;
  // Asked for extensions the built-in list does not know; it gets them without the dot, as in
  // "weird".
  TTileCategories categories([&](const std::u16string& ext) {
    ++asked;
    return ext == u"weird" ? TTileCategory::Audio : TTileCategory::Other;
  });
  ASSERT_TRUE(RenderTreemap(
      layout, {pixels.data(), 200, 100, 200},
      [&](const TTreemapTile& t) {
        return TileCategoryColour(categories.OfName(tree.Nodes.Entry(t.Node)->NameView()));
      },
      3));
  EXPECT_EQ(asked, 1);  // only the extension the built-in list lacks, once
  // Photo.JPG and PageFile.sys show that case does not matter, and $MFT, which has no extension,
  // ends up as Other without a question to the callback.
  const std::pair<const char16_t*, TTileCategory> expected[] = {{u"Photo.JPG", TTileCategory::Images},
                                                                {u"movie.mkv", TTileCategory::Video},
                                                                {u"notes.weird", TTileCategory::Audio},
                                                                {u"$MFT", TTileCategory::Other},
                                                                {u"PageFile.sys", TTileCategory::System}};
  for (const auto& [wanted, category] : expected) {
    const std::u16string_view name = wanted;  // a lambda cannot capture a structured binding in clang 14
    SCOPED_TRACE(std::string(TileCategoryName(category)));
    const auto tile = std::find_if(layout.Tiles().begin(), layout.Tiles().end(), [&](const TTreemapTile& t) {
      return t.Kind == TTileKind::File && tree.Nodes.Entry(t.Node)->NameView() == name;
    });
    ASSERT_NE(tile, layout.Tiles().end());
    // The hue at the centre is the category's, brightened or darkened as a whole.
    const int cx = (tile->X0 + tile->X1) / 2, cy = (tile->Y0 + tile->Y1) / 2;
    const uint32_t got = pixels[size_t(cy) * 200 + cx], want = TileCategoryColour(category);
    // The expected channel is the category's times this light, capped at 255: a channel of 200
    // under a light of 1.4 gives 280 and is held at 255. The tolerance of 1.5 leaves room for
    // rounding to whole values.
    const float light = CushionLight(*tile, cx, cy);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(double(got >> shift & 0xFF), std::min(255.0, (want >> shift & 0xFF) * double(light)), 1.5);
    // Brighter towards the upper left than towards the lower right.
    const uint32_t ul = pixels[size_t(tile->Y0 + 1) * 200 + tile->X0 + 1];
    // X1 and Y1 are exclusive, so minus 2 is one pixel in from the edge, the mirror image of the
    // plus 1 used for the upper left.
    const uint32_t lr = pixels[size_t(tile->Y1 - 2) * 200 + tile->X1 - 2];
    EXPECT_GT((ul & 0xFF) + (ul >> 8 & 0xFF) + (ul >> 16 & 0xFF), (lr & 0xFF) + (lr >> 8 & 0xFF) + (lr >> 16 & 0xFF));
  }
  // The root's frame border is dark.
  EXPECT_EQ(pixels[0] & 0xFFFFFF, FrameColour);
}
