/*
 * Plans the folder tree and how many files each folder holds. PlanShape adds the root and the
 * top-level folders, lets TBuilder::Levels grow the tree below them, adds the component store and
 * the package chains, and only then spreads the files and indexes the children. The draws come
 * from the builder's one generator, so adding, dropping or moving a draw changes everything
 * planned after it. A folder is appended after its parent, so apart from the root its index is
 * larger than its parent's, and later passes rely on that.
 */
#include "Shape.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_set>

#include "Names.h"
#include "Random.h"

namespace tarvelo::synthetic {

namespace {

constexpr const char* TopLevel[] = {
    "Windows", "Program Files", "Program Files (x86)", "ProgramData", "Users", "Games", "Data", "Backup",
    "Temp",    "Projects"};
// How many of the folders grow under each of them.
constexpr double TopShare[] = {3.0, 2.0, 1.5, 1.5, 3.0, 1.0, 0.7, 0.5, 0.3, 0.8};
// Folders per level from 1 to 16 (scaled), mostly 3 to 10 levels deep.
constexpr double DepthProfile[] = {10, 70, 260, 480, 640, 700, 660, 560, 450, 340, 220, 130, 70, 35, 15, 8};
// Where the huge folders of each kind live.
struct THugeKind {
  TGroup Group;
  const char* Home;
  double Share;  // of a million files
};
constexpr THugeKind HugeKinds[] = {
    {Cache, "Users", 0.06}, {Photo, "Users", 0.035}, {System, "Windows", 0.02}, {Web, "Projects", 0.012}};

// Appends folders to the shape and keeps the names within a parent distinct. Taken holds hashes of
// parent and name key rather than names; a chance collision costs only a needless suffix.
class TBuilder {
public:
  TBuilder(TShape& shape, uint64_t seed) : Shape(shape), Rng(Hash(seed, uint64_t(TTopic::Shape))) {}

  uint32_t Add(uint32_t parent, const TName& wanted, TGroup group, uint8_t traits) {
    TName name = wanted;
    // The suffix is put on the wanted name each time, not on the last attempt, so suffixes do not
    // pile up.
    for (uint32_t k = 2; !Taken.insert(Hash(parent, NameKey(name))).second; ++k) WithSuffix(wanted, k, name);
    TFolder f;
    f.Parent = parent;
    // The first folder added is the root, whose parent 0 is itself and does not exist yet, hence
    // the test for an empty list.
    f.Depth = uint16_t(parent == 0 && Shape.Folders.empty() ? 0 : Shape.Folders[parent].Depth + 1);
    f.Group = group;
    f.Traits = traits;
    f.NameOffset = uint32_t(Shape.NamePool.size());
    f.NameLength = name.Length;
    Shape.NamePool.insert(Shape.NamePool.end(), name.Units, name.Units + name.Length);
    Shape.Folders.push_back(f);
    return uint32_t(Shape.Folders.size() - 1);
  }

  uint32_t AddChild(uint32_t parent) {
    // This reference is good only until Add appends to Folders, which may move them; everything
    // needed from the parent is read before that.
    const TFolder& p = Shape.Folders[parent];
    TName name;
    MakeFolderName(Rng, p.Traits & ComponentStore, name);
    const TGroup group = Rng.Chance(0.7) ? AnyGroup(Rng.Uniform()) : p.Group;
    // Only ShortNames passes down. ComponentStore affects the names of direct children alone, and
    // a hidden folder's children are not hidden for that reason.
    uint8_t traits = p.Traits & ShortNames;
    if (Rng.Chance(0.01) || name.Units[0] == u'.' || name.Units[0] == u'$') traits |= HiddenFolder;
    return Add(parent, name, group, traits);
  }

  void Levels(uint64_t folders, std::vector<uint32_t>& top) {
    double profile = 0;
    for (double d : DepthProfile) profile += d;
    const double scale = double(folders) / profile;
    std::vector<uint32_t> parents = top, level;
    std::vector<double> cumulative;
    // Entry d stands for level d + 1; the loop skips entry 0 because the caller has already made
    // the top level. The profile adds up to 4648, so for 4347 folders the scale is about 0.935 and
    // level 2 gets 65 folders.
    for (size_t d = 1; d < std::size(DepthProfile); ++d) {
      const uint64_t count = std::max<uint64_t>(1, uint64_t(std::llround(DepthProfile[d] * scale)));
      // Skewed fan-out: parents weighted by their top-level folder's share and a log-normal
      // weight of their own.
      cumulative.clear();
      double total = 0;
      for (uint32_t p : parents) {
        double w = Rng.LogNormal(1.0, 1.3);
        // The shares weigh only the choice of parents for level 2; deeper down they act through
        // the number of folders already there. Top-level folders past the end of TopShare get
        // 0.02.
        if (d == 1)
          for (size_t t = 0; t < top.size(); ++t)
            if (p == top[t]) w *= t < std::size(TopShare) ? TopShare[t] : 0.02;
        cumulative.push_back(total += w);
      }
      level.clear();
      for (uint64_t i = 0; i < count; ++i) {
        const double x = Rng.Uniform() * total;
        // Picks a parent in proportion to its weight: weights 1 and 3 give sums 1 and 4, and x =
        // 2.5 finds the second. The clamp below covers an x that rounding brings up to the total.
        const size_t at = std::upper_bound(cumulative.begin(), cumulative.end(), x) - cumulative.begin();
        level.push_back(AddChild(parents[std::min(at, parents.size() - 1)]));
      }
      std::sort(level.begin(), level.end());
      parents.swap(level);
    }
  }

  TShape& Shape;
  TRng Rng;
  std::unordered_set<uint64_t> Taken;
};

TName Ascii(const char* text) {
  TName n;
  n.Add(text);
  return n;
}

void IndexChildren(TShape& s) {
  const size_t n = s.Folders.size();
  for (size_t i = 1; i < n; ++i) s.Folders[s.Folders[i].Parent].Subfolders++;
  uint32_t next = 0;
  // Subfolders, a count until now, is reset to serve as the fill position in the next loop, which
  // brings it back to the count. FirstChild is the sum of the counts before it: counts 2, 0, 3
  // give 0, 2, 2.
  for (TFolder& f : s.Folders) f.FirstChild = next, next += f.Subfolders, f.Subfolders = 0;
  s.Children.resize(next);
  for (size_t i = 1; i < n; ++i) {
    TFolder& p = s.Folders[s.Folders[i].Parent];
    s.Folders[i].NameIndex = p.Subfolders;
    s.Children[p.FirstChild + p.Subfolders++] = uint32_t(i);
  }
}

// Heavy-tailed file counts: a share of folders without files, Pareto weights capped at a
// large ordinary folder, and four huge folders per million files.
void AssignFiles(TShape& s, TRng& rng, uint64_t files) {
  // Rounds to the nearest million: 1,400,000 files make one block, 1,500,000 make two of 750,000
  // each.
  const uint64_t blocks = std::max<uint64_t>(1, (files + 500'000) / 1'000'000);
  const double perBlock = double(files) / double(blocks);
  std::vector<double> weight(s.Folders.size(), 0.0);
  for (size_t i = 1; i < s.Folders.size(); ++i)
    weight[i] = (s.Folders[i].Traits & HiddenFolder) ? 0.02 : rng.Chance(0.09) ? 0.0 : rng.Pareto(1.05);
  // The top-level folder above each folder.
  std::vector<uint32_t> top(s.Folders.size(), 0);
  // One pass is enough because a parent's entry is filled in before its children are reached.
  for (uint32_t i = 1; i < s.Folders.size(); ++i) top[i] = s.Folders[i].Depth == 1 ? i : top[s.Folders[i].Parent];
  std::vector<uint32_t> homes(std::size(HugeKinds), 0);
  for (size_t k = 0; k < std::size(HugeKinds); ++k)
    for (uint32_t i = 1; i < s.Folders.size() && s.Folders[i].Depth == 1; ++i)
      if (s.PathOf(i) == HugeKinds[k].Home) homes[k] = i;
  uint64_t huge = 0;
  for (uint64_t b = 0; b < blocks; ++b)
    for (size_t k = 0; k < std::size(HugeKinds); ++k) {
      const THugeKind& kind = HugeKinds[k];
      std::vector<uint32_t> pool;
      // The first pass looks only below the kind's home; the second, needed when nothing there
      // qualifies, takes the whole tree. So far only huge folders have files, so the f.Files test
      // keeps one from being chosen twice.
      for (size_t pass = 0; pass < 2 && pool.empty(); ++pass)
        for (uint32_t i = 1; i < s.Folders.size(); ++i) {
          const TFolder& f = s.Folders[i];
          if (f.Depth < 3 || f.Depth > 7 || f.Files || (f.Traits & (ComponentStore | HiddenFolder))) continue;
          if (pass == 0 && top[i] != homes[k]) continue;
          pool.push_back(i);
        }
      if (pool.empty()) continue;
      TFolder& f = s.Folders[pool[rng.Below(pool.size())]];
      f.Group = kind.Group;
      f.Files = uint32_t(std::llround(perBlock * kind.Share));
      huge += f.Files;
      // Keeps the folder out of the ordinary shares below, which would otherwise add to its count.
      weight[&f - s.Folders.data()] = 0;
    }
  s.Folders[0].Files = 3;  // pagefile.sys, hiberfil.sys, swapfile.sys
  const double rest = double(files > huge + 3 ? files - huge - 3 : 0);
  const double cap = perBlock * 0.008;
  double total = 0;
  for (double w : weight) total += w;
  for (int round = 0; round < 3 && total > 0; ++round) {
    for (double& w : weight)
      if (w / total * rest > cap) w = cap / rest * total;
    total = 0;
    for (double w : weight) total += w;
  }
  if (total <= 0) return;
  uint64_t assigned = 0;
  std::vector<double> cumulative(weight.size());
  double sum = 0;
  for (size_t i = 0; i < weight.size(); ++i) {
    const uint64_t c = uint64_t(rest * weight[i] / total);
    s.Folders[i].Files += uint32_t(c);
    assigned += c;
    cumulative[i] = sum += weight[i];
  }
  // Rounding down leaves some files over; they are dealt out one at a time by weight. A folder of
  // weight zero adds nothing to the running sum, so the search passes it by.
  for (uint64_t left = uint64_t(rest) - assigned; left; --left) {
    const size_t at = std::upper_bound(cumulative.begin(), cumulative.end(), rng.Uniform() * sum) - cumulative.begin();
    s.Folders[std::min(at, weight.size() - 1)].Files++;
  }
}

}  // namespace

void TShape::NameOf(uint32_t folder, TName& out) const {
  const TFolder& f = Folders[folder];
  out.Clear();
  for (unsigned i = 0; i < f.NameLength; ++i) out.Add(NamePool[f.NameOffset + i]);
}

std::string TShape::PathOf(uint32_t folder) const {
  std::vector<uint32_t> chain;
  // The climb stops before the root, so its name "." never appears in a path.
  for (uint32_t f = folder; f != 0; f = Folders[f].Parent) chain.push_back(f);
  std::string path;
  for (size_t i = chain.size(); i-- > 0;) {
    const TFolder& f = Folders[chain[i]];
    if (!path.empty()) path += '/';
    AppendUtf8(path, NamePool.data() + f.NameOffset, f.NameLength);
  }
  return path;
}

uint64_t TShape::FileCount() const {
  uint64_t n = 0;
  for (const TFolder& f : Folders) n += f.Files;
  return n;
}

TShape PlanShape(uint64_t seed, uint64_t files) {
  TShape s;
  TBuilder b(s, seed);
  b.Add(0, Ascii("."), Misc, ShortNames);
  std::vector<uint32_t> top;
  for (size_t t = 0; t < std::size(TopLevel); ++t)
    top.push_back(b.Add(0, Ascii(TopLevel[t]), AnyGroup(b.Rng.Uniform()), t < 5 ? ShortNames : 0));
  top.push_back(b.Add(0, Ascii("$Recycle.Bin"), Misc, ShortNames | HiddenFolder));
  top.push_back(b.Add(0, Ascii("System Volume Information"), Misc, ShortNames | HiddenFolder));
  const uint64_t folders = std::max<uint64_t>(40, files / 230);
  b.Levels(folders, top);

  // One component store with a very large fan-out of long versioned names.
  const uint32_t sxs = b.Add(top[0], Ascii("WinSxS"), System, ShortNames | ComponentStore);
  for (uint64_t i = 0, n = std::max<uint64_t>(20, folders / 12); i < n; ++i) {
    const uint32_t c = b.AddChild(sxs);
    s.Folders[c].Group = System;
  }
  // Package folders nested in package folders, some 24 levels below a folder 4 deep.
  std::vector<uint32_t> deep;
  // The list is taken before any chain exists, so a chain starts at depth 4 and ends at depth 28.
  for (uint32_t i = 0; i < s.Folders.size(); ++i)
    if (s.Folders[i].Depth == 4) deep.push_back(i);
  for (uint64_t chain = 0, n = 1 + folders / 5000; chain < n && !deep.empty(); ++chain) {
    uint32_t p = deep[b.Rng.Below(deep.size())];
    for (int i = 0; i < 24; ++i) {
      TName name;
      if (i % 2 == 0) name = Ascii("node_modules");
      else MakeFolderName(b.Rng, false, name);
      p = b.Add(p, name, Web, s.Folders[p].Traits & ShortNames);
    }
  }
  for (size_t i = 2; i < s.Folders.size(); ++i)
    if (s.Folders[i].Depth >= 2 && b.Rng.Chance(0.03)) s.Folders[i].Traits |= LateRecord;
  // Files must be assigned and children counted before the FolderAttrList test below, which adds
  // up both numbers.
  AssignFiles(s, b.Rng, files);
  IndexChildren(s);
  // A large index's runs and bitmap no longer fit beside the names: NTFS moves them out.
  for (TFolder& f : s.Folders)
    if (f.Files + f.Subfolders >= 3000 || b.Rng.Chance(0.0005)) f.Traits |= FolderAttrList;
  s.Folders[0].Traits &= uint8_t(~FolderAttrList);
  return s;
}

}  // namespace tarvelo::synthetic
