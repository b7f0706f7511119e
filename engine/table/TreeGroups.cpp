#include "TreeGroups.h"

#include <algorithm>
#include <thread>

#include "platform/Cpu.h"

namespace tarvelo::tree_groups {

TGroupMap::TGroupMap(size_t expected) {
  size_t size = 64;
  while (size < 2 * expected) size *= 2;
  Slots.assign(size, {0, 0});
  Mask = size - 1;
  Shift = 64 - __builtin_ctzll(size);
}

uint32_t TGroupMap::FindOrAdd(uint32_t parent, uint32_t next, bool& added) {
  if (2 * (Count + 1) > Slots.size()) Grow();
  for (size_t i = Hash(parent);; i = (i + 1) & Mask) {
    if (Slots[i].Key == parent) return added = false, Slots[i].Group;
    if (!Slots[i].Key) {
      Slots[i] = {parent, next};
      ++Count;
      return added = true, next;
    }
  }
}

void TGroupMap::Grow() {
  std::vector<TSlot> old;
  old.swap(Slots);
  Slots.assign(old.size() * 2, {0, 0});
  Mask = Slots.size() - 1;
  Shift = 64 - __builtin_ctzll(Slots.size());
  Count = 0;
  bool added;
  for (const TSlot& s : old)
    if (s.Key) FindOrAdd(s.Key, s.Group, added);
}

namespace {

constexpr uint32_t Bands = 256;
constexpr uint32_t Ahead = 16;
constexpr size_t ParallelFrom = 100000;  // smaller lists on one thread
constexpr size_t MaxThreads = 8;

// Moves every code into its part, part p starting at partStart[p]: each code goes straight to
// its part's next free place, and the code it displaces goes on the same way, until one
// belongs where the walk started. A few such walks go on at once (`carried`), taken from the
// places at the start of the part being filled: each step looks up all their parts first,
// so that the entries' reads overlap instead of waiting on each other.
template <class TPartOf>
void DistributeInPlace(TEntryLink* list, const std::vector<uint32_t>& partStart, TPartOf partOf) {
  constexpr uint32_t Walks = 32;
  std::vector<uint32_t> next(partStart.begin(), partStart.end() - 1);
  const uint32_t parts = static_cast<uint32_t>(next.size());
  uint32_t carried[Walks], to[Walks];
  for (uint32_t p = 0; p < parts; ++p) {
    const uint32_t end = partStart[p + 1];
    while (next[p] < end) {
      // The places [next[p], next[p] + count) are free, as many as the codes carried.
      uint32_t count = std::min(Walks, end - next[p]);
      for (uint32_t i = 0; i < count; ++i) carried[i] = list[next[p] + i].Code();
      while (count) {
        for (uint32_t i = 0; i < count; ++i) to[i] = partOf(carried[i]);
        uint32_t kept = 0;
        for (uint32_t i = 0; i < count; ++i) {
          if (to[i] == p) {
            list[next[p]++].SetCode(carried[i]);
            continue;
          }
          TEntryLink& place = list[next[to[i]]++];
          const uint32_t code = carried[i];
          carried[kept++] = place.Code();
          place.SetCode(code);
          if (next[to[i]] < partStart[to[i] + 1])
            __builtin_prefetch(&entry_chunks::EntryAt(list[next[to[i]]].Code())->Parent);
        }
        count = kept;
      }
    }
  }
}

}  // namespace

void GroupInPlace(TEntryLink* list, const std::vector<uint32_t>& start, const TGroupMap& map) {
  // Two steps, so that each keeps what it touches in the caches: first into a few bands of
  // neighbouring groups, in place; then each band's codes, through a copy of the band, into
  // their groups. A band holds about 1/256 of the list, or one larger group alone.
  const uint32_t groups = static_cast<uint32_t>(start.size() - 1);
  const uint32_t n = start.back();
  const uint32_t bandSize = std::max<uint32_t>(n / Bands, 1);
  std::vector<uint32_t> bandOf(groups), bandStart{0}, bandFirstGroup{0};
  for (uint32_t g = 0; g < groups; ++g) {
    const bool large = start[g + 1] - start[g] >= bandSize;
    if (start[g] > bandStart.back() && (large || start[g] - bandStart.back() >= bandSize)) {
      bandStart.push_back(start[g]);
      bandFirstGroup.push_back(g);
    }
    bandOf[g] = static_cast<uint32_t>(bandStart.size() - 1);
  }
  bandStart.push_back(n);
  bandFirstGroup.push_back(groups);
  DistributeInPlace(list, bandStart, [&](uint32_t code) { return bandOf[map.GroupOf(code)]; });

  // The bands are independent: a few threads share them, each a run of bands holding about an
  // equal part of the list.
  auto spread = [&](size_t from, size_t to) {
    std::vector<uint32_t> copy, next;
    for (size_t b = from; b < to; ++b) {
      const uint32_t first = bandFirstGroup[b], last = bandFirstGroup[b + 1];
      if (last - first < 2) continue;
      copy.clear();
      for (uint32_t i = bandStart[b]; i < bandStart[b + 1]; ++i) copy.push_back(list[i].Code());
      next.assign(start.begin() + first, start.begin() + last);
      for (size_t i = 0; i < copy.size(); ++i) {
        if (i + Ahead < copy.size()) __builtin_prefetch(&entry_chunks::EntryAt(copy[i + Ahead])->Parent);
        list[next[map.GroupOf(copy[i]) - first]++].SetCode(copy[i]);
      }
    }
  };
  const size_t bands = bandStart.size() - 1;
  const size_t parts = n < ParallelFrom ? 1 : std::min<size_t>(MaxThreads, AvailableCpus());
  std::vector<std::thread> threads;
  size_t from = 0;
  for (size_t part = 1; part < parts; ++part) {
    size_t to = from;
    while (to < bands && bandStart[to] < uint64_t(n) * part / parts) ++to;
    threads.emplace_back(spread, from, to);
    from = to;
  }
  spread(from, bands);
  for (std::thread& t : threads) t.join();
}

}  // namespace tarvelo::tree_groups
