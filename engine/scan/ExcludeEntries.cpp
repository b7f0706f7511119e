#include "ExcludeEntries.h"

#include <unordered_map>
#include <vector>

namespace tarvelo {

namespace {

enum class TState : uint8_t { Kept, Matched, Below };

// Whether each entry or a folder above it is excluded. A folder's answer is kept, so that each
// folder's name and path are tested once however many entries lie below it.
class TExcluder {
public:
  TExcluder(const TFileTable& table, const TExclusions& exclusions) : Table(table), Exclusions(exclusions) {}

  TState StateOf(const TFileEntry* entry) {
    Chain.clear();
    TState known = TState::Kept;
    // A chain of parents longer than the table runs in a cycle (a damaged MFT): stop there.
    for (const TFileEntry* e = entry; e && Chain.size() <= Table.Entries.size(); e = e->Parent) {
      if (const auto it = Folders.find(e); it != Folders.end()) {
        known = it->second;
        break;
      }
      Chain.push_back(e);
    }
    for (size_t i = Chain.size(); i-- > 0;) {
      const TFileEntry* e = Chain[i];
      known = known != TState::Kept ? TState::Below : Matches(e) ? TState::Matched : TState::Kept;
      if (e->IsFolder()) Folders.emplace(e, known);
    }
    return known;
  }

private:
  bool Matches(const TFileEntry* e) {
    if (!e->Parent) return false;  // the root, or a folder whose own record never came
    if (Exclusions.MatchesName(e->NameView().In(Name))) return true;
    return Exclusions.HasPathPatterns() && Exclusions.MatchesPath(Table.FullPath(e));
  }

  const TFileTable& Table;
  const TExclusions& Exclusions;
  std::unordered_map<const TFileEntry*, TState> Folders;
  std::vector<const TFileEntry*> Chain;
  std::u16string Name;  // a one-byte name widened
};

}  // namespace

void ExcludeEntries(TFileTable& table, const TExclusions& exclusions) {
  if (exclusions.Empty()) return;
  TExcluder excluder(table, exclusions);
  table.KeepEntries([&](TFileEntry* e) {
    const TState state = excluder.StateOf(e);
    if (state == TState::Matched) {
      e->Flags |= FlagExcluded;
      if (!e->IsFolder()) e->SetSize(0);
      ++table.ExcludedItems;
    }
    return state != TState::Below;
  });
}

}  // namespace tarvelo
