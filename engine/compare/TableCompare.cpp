#include "TableCompare.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include "ChildIndex.h"
#include "EngineError.h"

namespace tarvelo {

namespace {

// The sequence number of a folder's record, as its children's parent references carry it; 0
// when it holds nothing (NTFS numbers from 1), so that an empty folder is never matched by
// record: its record may have been reused.
uint16_t FolderSequence(const TChildIndex& index, const TFileEntry* folder) {
  const auto children = index.Children(folder);
  return children.empty() ? 0 : static_cast<uint16_t>(children.front()->ParentRef() >> 48);
}

class TWalk {
public:
  TWalk(const TFileTable& oldTable, const TFileTable& newTable, const TCompareOptions& options)
      : OldTable(oldTable), NewTable(newTable), Options(options) {
    // The two sorts are most of the work and need nothing of each other.
    std::thread other([&] { OldIndex.emplace(oldTable); });
    NewIndex.emplace(newTable);
    other.join();
  }

  TTableComparison Run() {
    if (!OldIndex->Root() || !NewIndex->Root()) throw TEngineError("A scan to compare holds no root folder");
    Result.Items.push_back({OldIndex->Root(), NewIndex->Root(), 0, TChangeState::Same});
    for (size_t i = 0; i < Result.Items.size(); ++i) Expand(static_cast<uint32_t>(i));
    for (TCompareItem& item : Result.Items) item.State = StateOf(item);
    return std::move(Result);
  }

private:
  // The folder of the other table with the same record and sequence number, null when none.
  const TFileEntry* Partner(const TFileEntry* folder, const TFileTable& otherTable, const TChildIndex& ownIndex,
                            const TChildIndex& otherIndex) const {
    if (!Options.MatchRecords || !folder->IsFolder()) return nullptr;
    const TFileEntry* other = otherTable.Directories.Find(folder->RecordNumber());
    if (!other || !other->IsFolder() || other->Deleted) return nullptr;
    const uint16_t sequence = FolderSequence(ownIndex, folder);
    return sequence != 0 && sequence == FolderSequence(otherIndex, other) ? other : nullptr;
  }
  const TFileEntry* OldPartner(const TFileEntry* newFolder) const {
    return Partner(newFolder, OldTable, *NewIndex, *OldIndex);
  }
  bool HasNewPartner(const TFileEntry* oldFolder) const {
    return Partner(oldFolder, NewTable, *OldIndex, *NewIndex) != nullptr;
  }

  void Add(const TFileEntry* oldEntry, const TFileEntry* newEntry, uint32_t parent, bool moved = false) {
    if (Result.Items.size() >= std::numeric_limits<uint32_t>::max())
      throw TEngineError("The scans hold too many items to compare");
    Result.Items.push_back({oldEntry, newEntry, parent, moved ? TChangeState::Moved : TChangeState::Same});
  }

  // The items of what lies directly in item i's folders. A folder matched by record is taken
  // where its new entry lies, and skipped where its old one did.
  void Expand(uint32_t i) {
    const TFileEntry* oldFolder = Result.Items[i].Old;
    const TFileEntry* newFolder = Result.Items[i].New;
    const auto olds = OldIndex->Children(oldFolder);
    const auto news = NewIndex->Children(newFolder);
    size_t a = 0, b = 0;
    while (a < olds.size() || b < news.size()) {
      if (a < olds.size() && HasNewPartner(olds[a])) {
        ++a;
        continue;
      }
      if (b < news.size()) {
        if (const TFileEntry* partner = OldPartner(news[b])) {
          const bool moved = partner->Parent != oldFolder || partner->NameView() != news[b]->NameView();
          Add(partner, news[b++], i, moved);
          continue;
        }
      }
      if (b == news.size() || (a < olds.size() && SiblingBefore(olds[a], news[b]))) {
        Add(olds[a++], nullptr, i);
      } else if (a == olds.size() || SiblingBefore(news[b], olds[a])) {
        Add(nullptr, news[b++], i);
      } else {
        Add(olds[a++], news[b++], i);
      }
    }
  }

  // The order of the children lists, without the record number: entries of the two tables
  // with one name and kind are the same item.
  static bool SiblingBefore(const TFileEntry* x, const TFileEntry* y) {
    if (const int c = x->NameView().compare(y->NameView()); c != 0) return c < 0;
    return !x->IsFolder() && y->IsFolder();
  }

  static TChangeState StateOf(const TCompareItem& item) {
    if (!item.Old) return TChangeState::New;
    if (!item.New) return TChangeState::Gone;
    if (item.State == TChangeState::Moved) return TChangeState::Moved;
    if (item.NewSize() == item.OldSize()) return TChangeState::Same;
    return item.NewSize() > item.OldSize() ? TChangeState::Grown : TChangeState::Shrunk;
  }

  const TFileTable& OldTable;
  const TFileTable& NewTable;
  std::optional<TChildIndex> OldIndex;
  std::optional<TChildIndex> NewIndex;
  const TCompareOptions Options;
  TTableComparison Result;
};

}  // namespace

TTableComparison CompareTables(const TFileTable& oldTable, const TFileTable& newTable, const TCompareOptions& options) {
  return TWalk(oldTable, newTable, options).Run();
}

void TTableComparison::IndexItems() {
  ByNew.clear();
  GoneByParent.clear();
  for (uint32_t i = 0; i < Items.size(); ++i) {
    if (Items[i].New) ByNew.push_back(i);
    else if (Items[Items[i].Parent].New) GoneByParent.push_back(i);
  }
  const std::less<const TFileEntry*> less;
  std::sort(ByNew.begin(), ByNew.end(), [&](uint32_t x, uint32_t y) { return less(Items[x].New, Items[y].New); });
  // Stable: the gone items of one folder keep the walk's order, which is by name.
  std::stable_sort(GoneByParent.begin(), GoneByParent.end(), [&](uint32_t x, uint32_t y) {
    return less(Items[Items[x].Parent].New, Items[Items[y].Parent].New);
  });
}

const TCompareItem* TTableComparison::ForNew(const TFileEntry* entry) const {
  const std::less<const TFileEntry*> less;
  const auto it = std::lower_bound(ByNew.begin(), ByNew.end(), entry,
                                   [&](uint32_t x, const TFileEntry* e) { return less(Items[x].New, e); });
  return it != ByNew.end() && Items[*it].New == entry ? &Items[*it] : nullptr;
}

std::vector<uint32_t> TTableComparison::GoneIn(const TFileEntry* folder) const {
  const std::less<const TFileEntry*> less;
  const auto first =
      std::lower_bound(GoneByParent.begin(), GoneByParent.end(), folder,
                       [&](uint32_t x, const TFileEntry* e) { return less(Items[Items[x].Parent].New, e); });
  std::vector<uint32_t> gone;
  for (auto it = first; it != GoneByParent.end() && Items[Items[*it].Parent].New == folder; ++it) gone.push_back(*it);
  return gone;
}

bool MatchesRecords(const TFileTable& a, const TFileTable& b, uint64_t serialA, uint64_t serialB) {
  return a.NumberedByRecord && b.NumberedByRecord && (serialA == 0 || serialB == 0 || serialA == serialB);
}

const char* ChangeStateName(TChangeState state) {
  switch (state) {
    case TChangeState::Same: return "same";
    case TChangeState::Grown: return "grown";
    case TChangeState::Shrunk: return "shrunk";
    case TChangeState::New: return "new";
    case TChangeState::Gone: return "gone";
    case TChangeState::Moved: return "moved";
  }
  return "same";
}

}  // namespace tarvelo
