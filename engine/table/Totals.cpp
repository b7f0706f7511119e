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

// The totals rule as it reads: a walk up the chain of parents from each entry. Any order, any
// shape, sums already there are added to; costs the depth per entry.
void SumByWalkingUp(const TEntryList& entries, bool& saturated) {
  // No chain of parents is longer than the table, unless it runs in a cycle (which a scan
  // never leaves, but a table changed by hand may hold): each walk stops there.
  const size_t longest = entries.size();
  for (TFileEntry* e : entries) {
    if (e->IsFolder()) {
      if (e->Deleted) continue;
      if (TFileEntry* a = e->Parent) {
        ++a->DirectFolders;
        for (size_t step = 0; a && step < longest; a = a->Parent, ++step) ++a->TotalFolders;
      }
      continue;
    }
    const uint64_t size = e->Size();
    e->TotalSize = size;
    if (e->Deleted) continue;
    TFileEntry* a = e->Parent;
    if (!a) continue;
    ++a->DirectFiles;
    if (a->IsFolder()) a->SizeOrDirectFilesSize = AddSizes(a->SizeOrDirectFilesSize, size, saturated);
    for (size_t step = 0; a && step < longest; a = a->Parent, ++step) {
      ++a->TotalFiles;
      a->TotalSize = AddSizes(a->TotalSize, size, saturated);
      RaiseTime(a->Modified, e->Modified);
    }
  }
}

bool HoldsSums(const TFileEntry* folder) {
  return folder->DirectFiles || folder->DirectFolders || folder->TotalFiles || folder->TotalFolders ||
         folder->TotalSize || folder->SizeOrDirectFilesSize;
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
      const uint64_t size = e->Size();
      e->TotalSize = size;
      if (e->Deleted || !p) continue;
      ++p->DirectFiles;
      p->SizeOrDirectFilesSize = AddSizes(p->SizeOrDirectFilesSize, size, saturated);
      ++p->TotalFiles;
      p->TotalSize = AddSizes(p->TotalSize, size, saturated);
      RaiseTime(p->Modified, e->Modified);
      continue;
    }
    const double newestFile = e->Modified;
    e->Modified = ownTimes[--folder];
    if (newestFile != NoFileTime) RaiseTime(e->Modified, newestFile);
    if (!p) continue;
    // A deleted folder is not counted, but what below it is not deleted still is.
    if (!e->Deleted) ++p->DirectFolders, ++p->TotalFolders;
    p->TotalFolders += e->TotalFolders;
    p->TotalFiles += e->TotalFiles;
    p->TotalSize = AddSizes(p->TotalSize, e->TotalSize, saturated);
    if (newestFile != NoFileTime) RaiseTime(p->Modified, newestFile);
  }
  return true;
}

}  // namespace

void TFileTable::ComputeTotals(bool reset) {
  if (reset) {
    for (TFileEntry* e : Entries) {
      e->DirectFiles = e->DirectFolders = e->TotalFiles = e->TotalFolders = 0;
      e->TotalSize = 0;
      if (e->IsFolder()) e->SizeOrDirectFilesSize = 0;
    }
  }
  bool saturated = false;
  if (!SumParentsFirst(Entries, saturated)) SumByWalkingUp(Entries, saturated);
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
    e->DirectFiles = e->DirectFolders = e->TotalFiles = e->TotalFolders = 0;
    e->TotalSize = e->IsFolder() ? 0 : e->Size();
    if (e->IsFolder()) e->SizeOrDirectFilesSize = 0;
  }
  bool saturated = false;
  for (size_t i = n; i-- > 0;) {
    if (i >= Ahead) __builtin_prefetch(Entries[i - Ahead]);
    const TFileEntry* e = Entries[i];
    TFileEntry* p = e->Parent;
    if (!p) continue;
    if (!e->IsFolder()) {
      if (e->Deleted) continue;
      ++p->DirectFiles;
      if (p->IsFolder()) p->SizeOrDirectFilesSize = AddSizes(p->SizeOrDirectFilesSize, e->TotalSize, saturated);
      ++p->TotalFiles;
      p->TotalSize = AddSizes(p->TotalSize, e->TotalSize, saturated);
      continue;
    }
    // A deleted folder is not counted, but what below it is not deleted still is.
    if (!e->Deleted) ++p->DirectFolders, ++p->TotalFolders;
    p->TotalFolders += e->TotalFolders;
    p->TotalFiles += e->TotalFiles;
    p->TotalSize = AddSizes(p->TotalSize, e->TotalSize, saturated);
  }
  TotalsSaturated = saturated;
}

}  // namespace tarvelo
