/*
 * Draws a file's properties one after another from a generator seeded by seed, folder and ordinal:
 * content group, size, attributes, then links or an attribute list, and last the layout on disk.
 * Later draws depend on earlier ones, so adding, dropping or moving a draw changes what follows
 * for the same seed. Compressed files get their cluster count unit by unit from
 * CompressedClusters, which seeds its own generator so that a single unit can be asked for alone.
 */
#include "FileChoice.h"

#include <algorithm>
#include <cmath>

#include "Random.h"

namespace tarvelo::synthetic {

namespace {

constexpr uint64_t Huge[] = {17'179'869'184, 12'884'901'888, 268'435'456};  // the root's three
constexpr uint64_t MaxOrdinarySize = 6ull << 30;

// A size that is not meant to be empty is at least 1 byte, even where the draw truncates to 0, and
// at most 6 GiB.
uint64_t DrawSize(TRng& rng, const TGroupInfo& info) {
  if (rng.Chance(info.EmptyShare)) return 0;
  const double s = rng.LogNormal(info.MedianSize, info.Sigma);
  return std::clamp<uint64_t>(uint64_t(s), 1, MaxOrdinarySize);
}

// Rounds up: 0 bytes take no cluster, 4096 take one and 4097 take two.
uint64_t Clusters(uint64_t bytes) { return (bytes + ClusterSize - 1) / ClusterSize; }

// Picks distinct folders other than the root and the file's own by drawing again on a clash. With
// three extra names the loop ends only if the shape has at least three such folders.
void ChooseLinks(TRng& rng, const TShape& shape, uint32_t folder, TFileChoice& c) {
  static constexpr double Counts[] = {70, 20, 10};
  c.ExtraNames = uint8_t(1 + rng.Weighted(Counts, 3));
  const uint32_t folders = uint32_t(shape.Folders.size());
  for (unsigned i = 0; i < c.ExtraNames; ++i) {
    uint32_t t;
    bool clash;
    do {
      t = uint32_t(1 + rng.Below(folders - 1));
      clash = t == folder;
      for (unsigned j = 0; j < i; ++j) clash = clash || c.Targets[j] == t;
    } while (clash);
    c.Targets[i] = t;
  }
  c.MaxNameLength = 32;  // four names and the data fit in one record
}

// Must run after Compressed, Sparse and AttrList are settled, since they choose the branch.
// Capping the pieces at the cluster count leaves each piece at least one cluster.
void ChooseLayout(TRng& rng, TFileChoice& c) {
  const uint64_t clusters = Clusters(c.Size);
  if (c.Compressed) {
    c.Fragments = 0;
    return;
  }
  if (c.Sparse) {
    // A few allocated pieces among holes.
    c.Fragments = uint16_t(std::min<uint64_t>(clusters, rng.Range(2, 4)));
    // Between about 5 and 55 percent of the clusters are allocated, and no fewer than one for each
    // piece. A sparse file of 1 MiB has 256 clusters, of which roughly 12 to 140 are taken.
    c.Clusters = std::max<uint64_t>(c.Fragments, uint64_t(double(clusters) * (0.05 + 0.5 * rng.Uniform())));
    return;
  }
  c.Clusters = clusters;
  if (c.AttrList == TAttrList::DataAfter || c.AttrList == TAttrList::DataBefore)
    c.Fragments = uint16_t(std::min<uint64_t>(clusters, rng.Range(30, 100)));
  else if (rng.Chance(0.12)) c.Fragments = uint16_t(std::min<uint64_t>(clusters, rng.Range(2, 4)));
}

}  // namespace

// A unit of 16 clusters stays at 16 one time in five and otherwise shrinks to between 4 and 13. A
// unit of one cluster stays at one.
uint32_t CompressedClusters(uint64_t seed, uint32_t folder, uint32_t ordinal, uint32_t unit, uint32_t unitClusters) {
  TRng rng(Hash(seed, uint64_t(TTopic::Clusters), (uint64_t(folder) << 32) | ordinal, unit));
  if (rng.Chance(0.2)) return unitClusters;  // did not compress
  return std::max<uint32_t>(1, uint32_t(unitClusters * (0.25 + 0.6 * rng.Uniform())));
}

TFileChoice ChooseFile(uint64_t seed, const TShape& shape, uint32_t folder, uint32_t ordinal) {
  TRng rng(Hash(seed, uint64_t(TTopic::FileChoice), folder, ordinal));
  const TFolder& f = shape.Folders[folder];
  TFileChoice c;
  c.Group = rng.Chance(0.7) ? f.Group : AnyGroup(rng.Uniform());
  const TGroupInfo& info = GroupInfo(c.Group);
  c.DeletedAfter = rng.Chance(0.012);
  if (folder == 0 && ordinal < 3) {
    c.Size = c.ValidSize = Huge[ordinal];
    c.Attributes = 0x26;
    ChooseLayout(rng, c);
    return c;
  }
  if (rng.Chance(7e-6)) {  // virtual disks, images, game packs: 256 MiB to 64 GiB
    c.Group = DiskImage;
    // Spreads sizes evenly on a logarithmic scale: a draw of 0.5 gives 16 times 256 MiB, which is
    // 4 GiB.
    c.Size = uint64_t(std::exp(rng.Uniform() * std::log(256.0)) * double(256ull << 20));
  } else {
    c.Size = DrawSize(rng, info);
  }
  c.Attributes = rng.Chance(0.92) ? 0x20 : 0;
  if (rng.Chance((f.Traits & HiddenFolder) ? 0.3 : 0.015)) c.Attributes |= 0x02;
  if (c.Group == System && rng.Chance(0.03)) c.Attributes |= 0x04;
  if (rng.Chance(0.02)) c.Attributes |= 0x01;
  if (rng.Chance(0.02)) c.Attributes |= 0x2000;
  if (rng.Chance(0.002)) c.Attributes |= 0x100;
  if (rng.Chance(0.001)) {
    c.Symlink = true;
    c.MaxNameLength = 100;  // its target needs room too
    c.Size = c.ValidSize = 0;
    c.Attributes |= 0x400;
    c.Fragments = 0;
    return c;
  }
  const bool compressible = c.Group == System || c.Group == Docs || c.Group == Logs || c.Group == Misc;
  if (compressible && c.Size >= ClusterSize && c.Size <= (2u << 20) && rng.Chance(0.01)) {
    c.Compressed = true;
    c.Attributes |= 0x800;
    c.MaxNameLength = 100;  // its many runs need the room
  } else if (c.Size >= (1u << 20) && rng.Chance(c.Size >= (1ull << 30) ? 0.3 : 0.003)) {
    c.Sparse = true;
    c.Attributes |= 0x200;
  }
  c.ValidSize = c.Size;
  // The initialised length is cut down to a multiple of 512: half of 10,000 bytes is 5,000, which
  // becomes 4,608.
  if (c.Size > ClusterSize && rng.Chance(0.03)) c.ValidSize = uint64_t(double(c.Size) * rng.Uniform()) & ~511ull;
  if (!c.Compressed && !c.Sparse && c.Size < (1ull << 30) && rng.Chance((f.Traits & ComponentStore) ? 0.25 : 0.015)) {
    ChooseLinks(rng, shape, folder, c);
    if (rng.Chance(0.04)) c.AttrList = TAttrList::NamesAfter;
  } else if (!c.Compressed && !c.Sparse && c.Size >= (1u << 20) && rng.Chance(0.008)) {
    c.AttrList = rng.Chance(0.8) ? TAttrList::DataAfter : TAttrList::DataBefore;
    c.MaxNameLength = 200;
  }
  ChooseLayout(rng, c);
  // ChooseLayout leaves Clusters at 0 for compressed files, so the sum starts clean. A file of
  // 100,000 bytes has 25 clusters, hence one unit of 16 and a last one of 9.
  if (c.Compressed) {
    const uint64_t clusters = Clusters(c.Size);
    for (uint32_t u = 0; u * CompressionUnitClusters < clusters; ++u) {
      const uint32_t unit =
          uint32_t(std::min<uint64_t>(CompressionUnitClusters, clusters - u * CompressionUnitClusters));
      c.Clusters += CompressedClusters(seed, folder, ordinal, u, unit);
    }
  }
  return c;
}

}  // namespace tarvelo::synthetic
