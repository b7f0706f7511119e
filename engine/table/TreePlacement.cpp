// The depth-first walk of the grouped codes, done on the groups alone: it gives every group the
// place of its first member in the result and, after each of its members that opens another
// group, how many entries that member's subtree put in between. From those, every code's place
// in the result follows from where it lies, and the codes move there along the permutation's
// cycles, in the list's own storage.
#include <algorithm>

#include "TreeGroups.h"

namespace tarvelo::tree_groups {

namespace {

// A member of a group that is the parent of another group.
struct TOpening {
  uint32_t Rank;   // its place in its group
  uint32_t Group;  // the group it opens
};

class TPlacement {
public:
  TPlacement(const std::vector<uint32_t>& start, const std::vector<uint32_t>& keySlot) : Start(start) {
    CollectOpenings(keySlot);
    WalkGroups();
    CollectRuns();
  }
  // Where the code at `slot` of the grouped list goes.
  uint32_t Target(uint32_t slot) const {
    const TRun* r = Runs.data() + BlockRun[slot >> BlockShift];
    r += r[1].Slot <= slot;  // mostly the last step: a block holds few runs
    while (r[1].Slot <= slot) ++r;
    return r->Target + (slot - r->Slot);
  }

private:
  static constexpr unsigned BlockShift = 6;
  uint32_t GroupOfSlot(uint32_t slot) const {
    return static_cast<uint32_t>(std::upper_bound(Start.begin(), Start.end(), slot) - Start.begin() - 1);
  }
  // The result takes each group in runs, each run ending with a member that opens a group:
  // the runs in the order of the grouped list, where each starts there and in the result, and
  // for every block of 64 slots the run its first slot is in.
  void CollectRuns() {
    for (size_t g = 0; g + 1 < Start.size(); ++g) {
      uint32_t rank = 0, inside = 0;
      const uint32_t size = Start[g + 1] - Start[g];
      for (uint32_t k = OpeningStart[g]; k < OpeningStart[g + 1]; ++k) {
        AddRun(Start[g] + rank, First[g] + rank + inside);
        rank = Openings[k].Rank + 1;
        inside = Between[k];
      }
      if (rank < size) AddRun(Start[g] + rank, First[g] + rank + inside);
    }
    const uint32_t n = Start.back();
    if (Runs.empty()) AddRun(0, 0);
    AddRun(UINT32_MAX, 0);  // past every slot, so that a search for a slot's run ends
    BlockRun.resize((size_t(n) >> BlockShift) + 1);
    size_t r = 0;
    for (size_t b = 0; b < BlockRun.size(); ++b) {
      while (Runs[r + 1].Slot <= (b << BlockShift)) ++r;
      BlockRun[b] = static_cast<uint32_t>(r);
    }
  }
  void AddRun(uint32_t slot, uint32_t target) { Runs.push_back({slot, target}); }
  // Every group's openings in the order of their ranks.
  void CollectOpenings(const std::vector<uint32_t>& keySlot) {
    const size_t groups = Start.size() - 1;
    OpeningStart.assign(groups + 1, 0);
    for (uint32_t key : keySlot)
      if (key != NoGroup) ++OpeningStart[GroupOfSlot(key) + 1];
    for (size_t g = 0; g < groups; ++g) OpeningStart[g + 1] += OpeningStart[g];
    Openings.resize(OpeningStart.back());
    std::vector<uint32_t> fill(OpeningStart.begin(), OpeningStart.end() - 1);
    for (uint32_t h = 0; h < keySlot.size(); ++h) {
      if (keySlot[h] == NoGroup) continue;
      const uint32_t owner = GroupOfSlot(keySlot[h]);
      Openings[fill[owner]++] = {keySlot[h] - Start[owner], h};
    }
    for (size_t g = 0; g < groups; ++g)
      std::sort(Openings.begin() + OpeningStart[g], Openings.begin() + OpeningStart[g + 1],
                [](const TOpening& a, const TOpening& b) { return a.Rank < b.Rank; });
    Between.assign(Openings.size(), 0);
  }
  // The walk of the entries, one step per group: a member opens its group only if no earlier
  // step did (a cycle leads back to a group already on the way).
  void WalkGroups() {
    const size_t groups = Start.size() - 1;
    First.assign(groups, 0);
    std::vector<bool> visited(groups, false);
    struct TFrame {
      uint32_t Group;
      uint32_t Opening;  // the next of its openings
      uint32_t Inside;   // entries of the subtrees opened so far
    };
    std::vector<TFrame> stack;
    uint32_t placed = 0;
    auto walk = [&](uint32_t top) {
      visited[top] = true;
      First[top] = placed;
      stack.push_back({top, OpeningStart[top], 0});
      while (!stack.empty()) {
        TFrame& f = stack.back();
        if (f.Opening == OpeningStart[f.Group + 1]) {
          const uint32_t size = Start[f.Group + 1] - Start[f.Group] + f.Inside;
          stack.pop_back();
          if (stack.empty()) {
            placed += size;
          } else {
            TFrame& up = stack.back();
            up.Inside += size;
            Between[up.Opening++] = up.Inside;
          }
          continue;
        }
        const TOpening& o = Openings[f.Opening];
        if (visited[o.Group]) {
          Between[f.Opening++] = f.Inside;
          continue;
        }
        visited[o.Group] = true;
        First[o.Group] = First[f.Group] + o.Rank + f.Inside + 1;
        stack.push_back({o.Group, OpeningStart[o.Group], 0});
      }
    };
    walk(RootGroup);
    // Groups whose parent is not in the list, or lies on a cycle, are not reached from a root:
    // they come after everything else, so that nothing is lost.
    for (uint32_t g = 1; g < groups; ++g)
      if (!visited[g]) walk(g);
  }

  const std::vector<uint32_t>& Start;
  std::vector<uint32_t> OpeningStart;
  std::vector<TOpening> Openings;
  std::vector<uint32_t> Between;  // per opening: entries of the group's subtrees up to it
  std::vector<uint32_t> First;    // per group: the place of its first member
  struct TRun {
    uint32_t Slot;    // where it starts in the grouped list
    uint32_t Target;  // and in the result
  };
  std::vector<TRun> Runs;
  std::vector<uint32_t> BlockRun;
};

}  // namespace

void PlaceDepthFirst(TEntryLink* list, const std::vector<uint32_t>& start, const std::vector<uint32_t>& keySlot) {
  // A few walks along the cycles at once, so that finding one's next place does not wait on
  // another's. A walk takes the code out of its first slot, which stays marked as open; each
  // code it carries goes to its place, taking out the code there, until it reaches an open slot
  // (its own first, or another walk's on the same cycle) and leaves its code there.
  constexpr uint32_t Walks = 32;
  const TPlacement placement(start, keySlot);
  const uint32_t n = start.back();
  std::vector<uint64_t> marked((size_t(n) + 63) / 64, 0);  // moved, or the first of a walk
  auto isMarked = [&](uint32_t i) { return (marked[i >> 6] >> (i & 63)) & 1; };
  auto mark = [&](uint32_t i) { marked[i >> 6] |= uint64_t(1) << (i & 63); };
  uint32_t at[Walks], carried[Walks];
  uint32_t scan = 0, walks = 0;
  auto begin = [&](uint32_t w) {
    while (scan < n && isMarked(scan)) ++scan;
    if (scan == n) return false;
    mark(scan);
    carried[w] = list[scan].Code();
    at[w] = placement.Target(scan++);
    return true;
  };
  while (walks < Walks && begin(walks)) ++walks;
  while (walks) {
    for (uint32_t w = 0; w < walks;) {
      const uint32_t to = at[w];
      if (isMarked(to)) {
        list[to].SetCode(carried[w]);
        if (!begin(w)) {
          --walks;
          at[w] = at[walks];
          carried[w] = carried[walks];
          continue;
        }
      } else {
        const uint32_t displaced = list[to].Code();
        list[to].SetCode(carried[w]);
        carried[w] = displaced;
        mark(to);
        at[w] = placement.Target(to);
      }
      __builtin_prefetch(&list[at[w]], 1);
      ++w;
    }
  }
}

}  // namespace tarvelo::tree_groups
