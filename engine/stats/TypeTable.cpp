/*
 * Tallies files and bytes per extension in a hash table keyed by the folded extension. Add folds a
 * file's extension, gets its tally from Find and updates it; Merge does the same with the finished
 * tallies of another part, and Rows adds the kinds and sorts. The largest file and the shown
 * spelling are picked by comparison, not by arrival.
 */
#include "TypeTable.h"

#include <algorithm>
#include <cstring>

#include "SizeSum.h"
#include "Upcase.h"

namespace tarvelo {

namespace {

// Names root first, each compared through the case table and then exactly; a path that is a
// prefix of the other comes first. Chains longer than this are compared on their first links.
constexpr size_t ChainLimit = 4096;

// The chain runs from the entry up, so the root is last. The limit ends the walk even if the
// parents form a loop.
void Chain(const TFileEntry* e, std::vector<const TFileEntry*>& chain) {
  chain.clear();
  for (; e && chain.size() < ChainLimit; e = e->Parent) chain.push_back(e);
}

int CompareName(const TFileEntry* a, const TFileEntry* b) {
  const TNameView x = a->NameView(), y = b->NameView();
  // Case decides only between names otherwise equal: "a" comes before "B", though its own unit,
  // 97, is above 66.
  for (size_t i = 0; i < x.size() && i < y.size(); ++i)
    if (UpcaseTable[x[i]] != UpcaseTable[y[i]]) return UpcaseTable[x[i]] < UpcaseTable[y[i]] ? -1 : 1;
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y);
}

int ComparePaths(const TFileEntry* a, const TFileEntry* b) {
  // Kept per thread, as the parts of a walk run at the same time, and reused so that a comparison
  // seldom allocates.
  thread_local std::vector<const TFileEntry*> ca, cb;
  Chain(a, ca);
  Chain(b, cb);
  for (size_t i = 0; i < ca.size() && i < cb.size(); ++i)
    if (const int c = CompareName(ca[ca.size() - 1 - i], cb[cb.size() - 1 - i])) return c;
  return ca.size() == cb.size() ? 0 : ca.size() < cb.size() ? -1 : 1;
}

// Whether file replaces largest as its extension's largest file.
bool Larger(const TFileEntry* file, const TFileEntry* largest) {
  if (!largest) return true;
  if (file->Size() != largest->Size()) return file->Size() > largest->Size();
  // Of equal sizes the file's own name decides first; the folders above are compared only when the
  // names are identical.
  if (const int c = CompareName(file, largest)) return c < 0;
  return ComparePaths(file, largest) < 0;
}

}  // namespace

bool TTypeTally::TKey::operator==(const TKey& other) const {
  // Units past Length are never set, so they must stay out of the comparison.
  return Length == other.Length && std::memcmp(Units, other.Units, Length * sizeof(char16_t)) == 0;
}

namespace {

uint64_t HashOf(const char16_t* units, size_t length) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < length; ++i) h = (h ^ units[i]) * 1099511628211ull;
  // Brings high bits down into the low ones, the only bits Find's mask keeps.
  return h ^ (h >> 29);
}

}  // namespace

// Returns the key's tally, adding an empty one if there is none. The reference holds only until
// the next call that adds, which may move the tallies.
TTypeTally::TTally& TTypeTally::Find(const TKey& key, uint64_t hash) {
  // The slot count starts at 64 and only doubles, so it stays a power of two and the mask works as
  // a remainder. Half the slots stay empty, so the probing ends.
  const size_t mask = Slots.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    if (Slots[at] == 0) {
      Tallies.emplace_back();
      Tallies.back().Key = key;
      Hashes.push_back(hash);
      Slots[at] = uint32_t(Tallies.size());
      // The 33rd tally makes 66 > 64, so the slots grow to 128. They are refilled from Hashes
      // without comparing keys, as the tallies are all distinct.
      if (Tallies.size() * 2 > Slots.size()) {
        Slots.assign(Slots.size() * 2, 0);
        for (size_t i = 0; i < Tallies.size(); ++i) {
          size_t slot = Hashes[i] & (Slots.size() - 1);
          while (Slots[slot]) slot = (slot + 1) & (Slots.size() - 1);
          Slots[slot] = uint32_t(i + 1);
        }
      }
      return Tallies.back();
    }
    TTally& tally = Tallies[Slots[at] - 1];
    if (tally.Key == key) return tally;
  }
}

void TTypeTally::Add(const TFileEntry* file) {
  char16_t buffer[MaxExtensionLength];
  const std::u16string_view extension = ExtensionOf(file->NameView(), buffer);
  TKey key;
  key.Length = uint8_t(FoldExtension(extension, key.Units));
  TTally& tally = Find(key, HashOf(key.Units, key.Length));
  ++tally.Files;
  tally.Size = AddSizes(tally.Size, file->Size());
  if (Larger(file, tally.Largest)) tally.Largest = file;
  // The shown spelling is the largest of the extension's spellings with A-Z lowered: the same
  // whatever order the table lists the files in, and mostly the lower-case one.
  char16_t shown[MaxExtensionLength];
  // Lowered on the stack as LowerAscii does it, to spare a string per file; ExtensionOf's length
  // limit keeps it within shown.
  for (size_t i = 0; i < extension.size(); ++i) {
    const char16_t c = extension[i];
    shown[i] = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
  }
  const std::u16string_view spelling(shown, extension.size());
  if (tally.Files == 1 || spelling > std::u16string_view(tally.Shown)) tally.Shown.assign(spelling);
}

void TTypeTally::Merge(const TTypeTally& other) {
  for (size_t i = 0; i < other.Tallies.size(); ++i) {
    const TTally& from = other.Tallies[i];
    // The hash depends on the key alone, so the other tally's can be used again here.
    TTally& tally = Find(from.Key, other.Hashes[i]);
    const bool first = tally.Files == 0;
    tally.Files += from.Files;
    tally.Size = AddSizes(tally.Size, from.Size);
    if (from.Largest && Larger(from.Largest, tally.Largest)) tally.Largest = from.Largest;
    if (first || from.Shown > tally.Shown) tally.Shown = from.Shown;
  }
}

std::vector<TTypeRow> TTypeTally::Rows(const TMimeGlobs* globs) const {
  std::vector<TTypeRow> rows;
  rows.reserve(Tallies.size());
  for (const TTally& tally : Tallies)
    rows.push_back({tally.Shown, CategoryOf(tally.Shown, globs), tally.Files, tally.Size, tally.Largest});
  // The tallies stand in the order they were first met, so rows of equal size need the further
  // tests for a fixed order.
  std::sort(rows.begin(), rows.end(), [](const TTypeRow& a, const TTypeRow& b) {
    if (a.Size != b.Size) return a.Size > b.Size;
    if (a.Files != b.Files) return a.Files > b.Files;
    return a.Extension < b.Extension;
  });
  return rows;
}

}  // namespace tarvelo
