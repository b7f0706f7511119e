// The totals rule: each folder's counts and sizes of what lies directly in it and anywhere
// below it, and the newest time of the files below it.
#include <limits>
#include <vector>

#include "FileTable.h"
#include "SizeSum.h"

namespace tarvelo {

namespace {

// While the parents-first sum runs, a folder's Modified collects the newest time of the files
// below it, starting from this; its own time waits aside.
constexpr double NoFileTime = -std::numeric_limits<double>::infinity();

void RaiseTime(double& time, double to) {
  if (!(time > to)) time = to;
}

// What a run of entries with the same parent hands up the chain: list orders keep siblings
// together, so the chain is walked once per run, not once per entry. Sums saturate and times
// rise to the newest: the same figures in any grouping (a time that is not a number is
// handed on alone, as it would be).
struct TRun {
  TFileEntry* Parent = nullptr;
  uint32_t Files = 0, Folders = 0;
  uint64_t Size = 0;
  double Newest = -std::numeric_limits<double>::infinity();
  bool AnyFile = false;

  void Flush(size_t longest, bool& saturated) {
    TFileEntry* a = Parent;
    if (!a || (Files == 0 && Folders == 0)) return;
    TFolderTotals& direct = a->Totals();
    direct.DirectFiles += Files;
    direct.DirectFolders += Folders;
    if (Files && a->IsFolder()) direct.SizeWord = AddSizes(direct.SizeWord, Size, saturated);
    for (size_t step = 0; a && step < longest; a = a->Parent, ++step) {
      TFolderTotals& t = a->Totals();
      t.TotalFolders += Folders;
      if (!Files) continue;
      t.TotalFiles += Files;
      t.TotalSize = AddSizes(t.TotalSize, Size, saturated);
      RaiseTime(a->Modified, Newest);
    }
    *this = TRun{};
  }
};

// The totals rule as it reads: a walk up the chain of parents from each entry (each run of
// siblings). Any order, any shape, sums already there are added to; costs the depth per run.
void SumByWalkingUp(const TEntryList& entries, bool& saturated) {
  // No chain of parents is longer than the table, unless it runs in a cycle (which a scan
  // never leaves, but a table changed by hand may hold): each walk stops there.
  const size_t longest = entries.size();
  TRun run;
  for (TFileEntry* e : entries) {
    const bool file = !e->IsFolder();
    const uint64_t size = file && !e->OtherLinkName ? e->Size() : 0;
    if (file && e->HasTotals()) e->Totals().TotalSize = size;
    if (e->Deleted) continue;
    TFileEntry* p = e->Parent;
    if (!p) continue;
    if (p != run.Parent || (file && e->Modified != e->Modified)) {
      run.Flush(longest, saturated);
      run.Parent = p;
    }
    if (!file) {
      ++run.Folders;
      continue;
    }
    ++run.Files;
    run.Size = AddSizes(run.Size, size, saturated);
    RaiseTime(run.Newest, e->Modified);
    if (e->Modified != e->Modified) run.Flush(longest, saturated);
  }
  run.Flush(longest, saturated);
}

bool HoldsSums(const TFileEntry* folder) {
  return folder->DirectFiles() || folder->DirectFolders() || folder->TotalFiles() || folder->TotalFolders() ||
         folder->TotalSize() || folder->DirectFilesSize();
}

// The same figures in two passes that touch each entry and its parent once, whatever the
// depth: for a table whose every parent is a folder listed before its contents (folder scans
// and imports add them so) and whose folders hold no sums yet. False, with the table as it
// was, for any other.
bool SumParentsFirst(const TEntryList& entries, bool& saturated) {
  const size_t n = entries.size();
  std::vector<double> ownTimes;  // of the folders, in list order
  size_t checked = 0;
  for (; checked < n; ++checked) {
    TFileEntry* e = entries[checked];
    // A folder seen already carries NoFileTime: a parent without it comes later, or not at all.
    if (const TFileEntry* p = e->Parent; p && !(p->IsFolder() && p->Modified == NoFileTime)) break;
    if (!e->IsFolder()) continue;
    if (e->Modified == NoFileTime || HoldsSums(e)) break;
    ownTimes.push_back(e->Modified);
    e->Modified = NoFileTime;
  }
  if (checked < n) {
    for (size_t i = 0, folder = 0; i < checked; ++i)
      if (entries[i]->IsFolder()) entries[i]->Modified = ownTimes[folder++];
    return false;
  }
  // From the last entry to the first, each hands its figures to its parent alone: everything
  // below an entry has handed its figures on before the entry itself comes.
  size_t folder = ownTimes.size();
  for (size_t i = n; i-- > 0;) {
    TFileEntry* e = entries[i];
    TFileEntry* p = e->Parent;
    if (!e->IsFolder()) {
      const uint64_t size = e->OtherLinkName ? 0 : e->Size();
      if (e->HasTotals()) e->Totals().TotalSize = size;
      if (e->Deleted || !p) continue;
      TFolderTotals& t = p->Totals();
      ++t.DirectFiles;
      t.SizeWord = AddSizes(t.SizeWord, size, saturated);
      ++t.TotalFiles;
      t.TotalSize = AddSizes(t.TotalSize, size, saturated);
      RaiseTime(p->Modified, e->Modified);
      continue;
    }
    const double newestFile = e->Modified;
    e->Modified = ownTimes[--folder];
    if (newestFile != NoFileTime) RaiseTime(e->Modified, newestFile);
    if (!p) continue;
    // A deleted folder is not counted, but what below it is not deleted still is.
    TFolderTotals& t = p->Totals();
    if (!e->Deleted) ++t.DirectFolders, ++t.TotalFolders;
    t.TotalFolders += e->TotalFolders();
    t.TotalFiles += e->TotalFiles();
    t.TotalSize = AddSizes(t.TotalSize, e->TotalSize(), saturated);
    if (newestFile != NoFileTime) RaiseTime(p->Modified, newestFile);
  }
  return true;
}

// A folder's figures back to nothing (a file with totals keeps its own size).
void ResetTotals(TFileEntry* e) {
  if (!e->HasTotals()) return;
  TFolderTotals& t = e->Totals();
  const uint64_t word = e->IsFolder() ? 0 : t.SizeWord;
  t = TFolderTotals{};
  t.SizeWord = word;
}

}  // namespace

void TFileTable::ComputeTotals(bool reset) {
  for (TFileEntry* e : Entries) {
    if (e->Parent) GiveTotals(e->Parent);
    if (reset) ResetTotals(e);
  }
  bool saturated = false;
  if (!SumParentsFirst(Entries, saturated)) SumByWalkingUp(Entries, saturated);
  if (DiskSizesKnown) SumOtherTotals(saturated);
  TotalsSaturated = saturated;
}

void TFileTable::ComputeTotalsInTreeOrder() {
  // The entries lie in the arena in the order of the scan, not the tree's: fetching a few
  // ahead keeps the memory busy instead of waiting for one entry at a time.
  constexpr size_t Ahead = 16;
  const size_t n = Entries.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + Ahead < n) __builtin_prefetch(Entries[i + Ahead], 1);
    TFileEntry* e = Entries[i];
    if (e->Parent) GiveTotals(e->Parent);
    ResetTotals(e);
    if (e->HasTotals() && !e->IsFolder()) e->Totals().TotalSize = e->OtherLinkName ? 0 : e->Size();
  }
  bool saturated = false;
  for (size_t i = n; i-- > 0;) {
    if (i >= Ahead) __builtin_prefetch(Entries[i - Ahead]);
    const TFileEntry* e = Entries[i];
    TFileEntry* p = e->Parent;
    if (!p) continue;
    TFolderTotals& t = p->Totals();
    if (!e->IsFolder()) {
      if (e->Deleted) continue;
      const uint64_t size = e->OtherLinkName ? 0 : e->TotalSize();
      ++t.DirectFiles;
      if (p->IsFolder()) t.SizeWord = AddSizes(t.SizeWord, size, saturated);
      ++t.TotalFiles;
      t.TotalSize = AddSizes(t.TotalSize, size, saturated);
      continue;
    }
    // A deleted folder is not counted, but what below it is not deleted still is.
    if (!e->Deleted) ++t.DirectFolders, ++t.TotalFolders;
    t.TotalFolders += e->TotalFolders();
    t.TotalFiles += e->TotalFiles();
    t.TotalSize = AddSizes(t.TotalSize, e->TotalSize(), saturated);
  }
  if (DiskSizesKnown) SumOtherTotals(saturated);
  TotalsSaturated = saturated;
}

}  // namespace tarvelo
