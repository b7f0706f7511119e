/*
 * Decides where everything in a synthetic dump goes before any of it is written: the order in
 * which folders and file batches take records, the record numbers, the hard links, the name
 * clashes and the clusters. The passes run in a fixed order, as later ones use the sums and tables
 * of earlier ones, and the whole is tried again with fewer files when the records do not suffice.
 * Only irregular facts such as links and name suffixes are stored; names, times and sequence
 * numbers are derived on demand from the seed. Results do not depend on thread scheduling, because
 * what threads collect is sorted or kept by folder.
 */
#include "Plan.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "Names.h"
#include "Parallel.h"
#include "Random.h"

namespace tarvelo::synthetic {

namespace {

// In FILETIME units of 100 ns: 86,400 seconds times 10,000,000.
constexpr uint64_t Day = 864'000'000'000ull;

// Records in use before the first user record: 0 to 15 and the $Extend entries.
constexpr uint64_t SystemRecordsInUse = 16 + (FirstUserRecord - 24);

// One further name of a file: Folder and Ordinal say which file, Which numbers its further names
// from 0, and Target is the folder the name goes into.
struct TLinkRequest {
  uint32_t Target, Folder, Ordinal, Which;
};

// Folders and batches of files take their records in a random order, each only once its
// folder exists, as a disk fills up; a few folders' own records come after some of what they
// hold.
std::vector<TSegment> CreationOrder(uint64_t seed, const TShape& shape) {
  TRng rng(Hash(seed, uint64_t(TTopic::Layout)));
  enum : uint32_t { Open, Batch, LateRecord };
  struct TItem {
    uint32_t Kind, Folder, First, Count;
  };
  std::vector<TItem> ready;
  std::vector<TSegment> order;
  static constexpr uint32_t BatchSizes[] = {8, 32, 128, 512};
  // Queues what a folder holds, which can be drawn from then on. The last batch takes what is
  // left: 100 files with draws of 32 and 128 give batches of 32 and 68. A batch has at least one
  // file, so a segment with FileCount 0 can stand for a folder.
  auto open = [&](uint32_t f) {
    const TFolder& folder = shape.Folders[f];
    for (uint32_t i = 0; i < folder.Subfolders; ++i)
      ready.push_back({Open, shape.Children[folder.FirstChild + i], 0, 0});
    for (uint32_t lo = 0; lo < folder.Files;) {
      const uint32_t n = std::min(folder.Files - lo, BatchSizes[rng.Below(4)]);
      ready.push_back({Batch, f, lo, n});
      lo += n;
    }
  };
  // The root is opened directly and so gets no segment; NumberRecords gives it its fixed record.
  open(0);
  while (!ready.empty()) {
    // Moving the drawn item to the back lets it be removed without shifting the others. Their
    // order does not matter, since the next draw is random again.
    std::swap(ready[rng.Below(ready.size())], ready.back());
    const TItem item = ready.back();
    ready.pop_back();
    TSegment s;
    s.Folder = item.Folder;
    if (item.Kind == Open) {
      open(item.Folder);
      if (shape.Folders[item.Folder].Traits & LateRecord) {
        // The folder's contents are already queued at this point, so those drawn before this item
        // get lower record numbers than the folder.
        ready.push_back({LateRecord, item.Folder, 0, 0});
        continue;
      }
    } else if (item.Kind == Batch) {
      s.FirstFile = item.First;
      s.FileCount = item.Count;
    }
    order.push_back(s);
  }
  return order;
}

// Records, clusters and figures of every segment; the hard links found on the way.
std::vector<TLinkRequest> CountSegments(TPlan& plan, unsigned threads) {
  // A thread writes to its own list and figures and to the segment it was handed, so no lock is
  // needed. The number of threads must be at least 1, because ParallelFor also runs on thread 0.
  std::vector<std::vector<TLinkRequest>> links(threads);
  std::vector<TFigures> figures(threads);
  ParallelFor(threads, plan.Segments.size(), [&](size_t i, unsigned t) {
    TSegment& s = plan.Segments[i];
    TFigures& fig = figures[t];
    if (s.FileCount == 0) {
      const TFolder& f = plan.Shape.Folders[s.Folder];
      const bool attrList = f.Traits & FolderAttrList, deleted = plan.FolderDeletedAfter(s.Folder);
      // The folder's own record, an extension record for its attribute list and a deleted record,
      // the last two where they apply. Deleted records take up a number but are left out of InUse.
      s.Records = 1 + attrList + deleted;
      s.Clusters = plan.FolderIndexClusters(s.Folder);
      fig.Folders++, fig.ListedFolders++;
      fig.InUse += 1 + attrList;
      fig.AttrLists += attrList, fig.ExtensionRecords += attrList;
      fig.Deleted += deleted;
      return;
    }
    for (uint32_t o = s.FirstFile; o < s.FirstFile + s.FileCount; ++o) {
      const TFileChoice c = plan.Choice(s.Folder, o);
      s.Records += c.Records();
      s.Clusters += c.Clusters;
      const bool extension = c.AttrList != TAttrList::None;
      fig.Files++, fig.ListedFiles++;
      fig.InUse += 1 + extension;
      fig.AttrLists += extension, fig.ExtensionRecords += extension;
      fig.Deleted += c.DeletedAfter;
      fig.LogicalBytes += c.Size, fig.ListedBytes += c.Size;
      if (c.ExtraNames == 0) continue;
      fig.HardLinked++;
      fig.ExtraNames += c.ExtraNames;
      // The merge keeps further names of a file that is complete in its base record.
      if (c.Size != 0 && c.AttrList != TAttrList::NamesAfter) {
        // A 10-byte file with two further names thus counts as three listed files and 30 listed
        // bytes, but once in Files and LogicalBytes.
        fig.ListedFiles += c.ExtraNames;
        fig.ListedBytes += c.ExtraNames * c.Size;
      }
      for (uint32_t k = 0; k < c.ExtraNames; ++k) links[t].push_back({c.Targets[k], s.Folder, o, k});
    }
  });
  TFigures& total = plan.Figures;
  // Records of the system files are not in any segment, so the sum starts with them.
  total.InUse = SystemRecordsInUse;
  for (const TFigures& f : figures) {
    total.InUse += f.InUse, total.Deleted += f.Deleted, total.Folders += f.Folders, total.Files += f.Files;
    total.HardLinked += f.HardLinked, total.ExtraNames += f.ExtraNames, total.AttrLists += f.AttrLists;
    total.ExtensionRecords += f.ExtensionRecords, total.LogicalBytes += f.LogicalBytes;
    total.ListedFiles += f.ListedFiles, total.ListedFolders += f.ListedFolders, total.ListedBytes += f.ListedBytes;
  }
  // The order of this list depends on which thread took which segment; PlaceLinks sorts it before
  // use.
  std::vector<TLinkRequest> all;
  for (auto& l : links) all.insert(all.end(), l.begin(), l.end());
  return all;
}

// Gives the segments consecutive runs of records, which needs the sizes found by CountSegments.
void NumberRecords(TPlan& plan) {
  uint64_t next = FirstUserRecord;
  for (size_t i = 0; i < plan.Segments.size(); ++i) {
    TSegment& s = plan.Segments[i];
    s.FirstRecord = next;
    next += s.Records;
    if (s.FileCount == 0) {
      TFolder& f = plan.Shape.Folders[s.Folder];
      // With the extension record in front, the folder's own record is the second of its segment:
      // for FirstRecord 100 the extension is 100 and the folder 101.
      f.Record = s.FirstRecord + ((f.Traits & FolderAttrList) && plan.FolderExtensionBefore(s.Folder));
      f.Segment = uint32_t(i);
    }
  }
  plan.Shape.Folders[0].Record = 5;
  // The first record after the last segment. TryPlan compares it with the records available, and
  // MakePlan reads the overshoot from it.
  plan.TailRecord = next;
}

// Each further name takes a slot among its target folder's names.
void PlaceLinks(TPlan& plan, std::vector<TLinkRequest>& requests) {
  auto& folders = plan.Shape.Folders;
  // The four fields together are unique to a request, so the sorted order is the same however the
  // threads ran. It also brings the requests of one target folder together, which FirstLink relies
  // on.
  std::sort(requests.begin(), requests.end(), [](const TLinkRequest& a, const TLinkRequest& b) {
    return std::tie(a.Target, a.Folder, a.Ordinal, a.Which) < std::tie(b.Target, b.Folder, b.Ordinal, b.Which);
  });
  std::vector<uint32_t> slotOf(requests.size());
  plan.Slots.resize(requests.size());
  for (size_t i = 0; i < requests.size(); ++i) {
    TFolder& t = folders[requests[i].Target];
    if (t.LinkSlots == 0) t.FirstLink = uint32_t(i);
    // Slots count from 0 within the target folder, so slot s is found at Slots[FirstLink + s].
    slotOf[i] = t.LinkSlots++;
    plan.Slots[i] = {requests[i].Folder, requests[i].Ordinal, requests[i].Which};
  }
  // The same requests in order of the file they belong to, by index, because slotOf and Slots use
  // the order by target.
  std::vector<size_t> byFile(requests.size());
  for (size_t i = 0; i < byFile.size(); ++i) byFile[i] = i;
  std::sort(byFile.begin(), byFile.end(), [&](size_t a, size_t b) {
    const TLinkRequest &x = requests[a], &y = requests[b];
    return std::tie(x.Folder, x.Ordinal, x.Which) < std::tie(y.Folder, y.Ordinal, y.Which);
  });
  // One entry more than there are folders, so that the files of folder f run from LinkedBegin[f]
  // up to LinkedBegin[f + 1], the last folder included.
  plan.LinkedBegin.assign(folders.size() + 1, 0);
  for (size_t i : byFile) {
    const TLinkRequest& r = requests[i];
    if (plan.Linked.empty() || plan.Linked.back().Folder != r.Folder || plan.Linked.back().Ordinal != r.Ordinal)
      plan.Linked.push_back({r.Folder, r.Ordinal, {}});
    plan.Linked.back().Slots[r.Which] = slotOf[i];
  }
  size_t at = 0;
  // Folders without linked files get an empty range. If Linked holds files of folders 2, 2 and 5,
  // entries 0 to 2 are 0, entries 3 to 5 are 2 and entry 6 is 3.
  for (uint32_t f = 0; f <= folders.size(); ++f) {
    while (at < plan.Linked.size() && plan.Linked[at].Folder < f) ++at;
    plan.LinkedBegin[f] = uint32_t(at);
  }
}

// A small open-addressing set of name keys, reused from folder to folder.
class TKeySet {
public:
  // The size is a power of two, so that Insert can use a mask, and at least twice the number of
  // names. At least half of the places thus stay free, which ends the search in Insert. More
  // insertions than announced would break this.
  void Reset(size_t names) {
    size_t size = 16;
    while (size < names * 2) size *= 2;
    Keys.assign(size, 0);
  }
  bool Insert(uint64_t key) {
    // Two keys that differ in the lowest bit alone count as equal; that costs a needless suffix
    // but does not let a duplicate through.
    key |= 1;  // 0 marks a free place
    const size_t mask = Keys.size() - 1;
    for (size_t i = key & mask;; i = (i + 1) & mask) {
      if (Keys[i] == key) return false;
      if (Keys[i] == 0) return Keys[i] = key, true;
    }
  }

private:
  std::vector<uint64_t> Keys;
};

// Names in one folder must differ (NTFS compares them without case): a name that an earlier
// one of the folder had gets " (2)", " (3)", ... as Windows names copies.
void TellNamesApart(TPlan& plan, unsigned threads) {
  const auto& folders = plan.Shape.Folders;
  std::vector<std::vector<TNameException>> found(folders.size());
  std::vector<TKeySet> sets(threads);
  ParallelFor(threads, folders.size(), [&](size_t fi, unsigned t) {
    const uint32_t f = uint32_t(fi);
    const TFolder& folder = folders[f];
    TKeySet& set = sets[t];
    // The extra 16 leave room for the eleven system names put into the root's set. A name takes
    // one place even when several suffixes are tried, as a failed Insert stores nothing.
    set.Reset(folder.Subfolders + folder.Files + folder.LinkSlots + 16);
    TName name, unique;
    // Reserved first, so that a user file of the root with such a name gets the suffix.
    if (f == 0)
      for (const char* system : {"$MFT", "$MFTMirr", "$LogFile", "$Volume", "$AttrDef", "$Bitmap", "$Boot", "$BadClus",
                                 "$Secure", "$UpCase", "$Extend"}) {
        name.Clear();
        name.Add(system);
        set.Insert(NameKey(name));
      }
    // Subfolders come before files and links and keep their names, whatever Insert returns; a file
    // that clashes with a folder gives way.
    for (uint32_t i = 0; i < folder.Subfolders; ++i) {
      plan.Shape.NameOf(plan.Shape.Children[folder.FirstChild + i], name);
      set.Insert(NameKey(name));
    }
    // Tries numbers until one is free: with "notes.txt" and "notes (2).txt" taken, the next
    // "notes.txt" gets k = 3. The indexes must rise from call to call, files first and then links,
    // because SuffixOf searches the exceptions by bisection.
    auto add = [&](uint32_t index) {
      if (set.Insert(NameKey(name))) return;
      uint32_t k = 2;
      for (;; ++k) {
        WithSuffix(name, k, unique);
        if (set.Insert(NameKey(unique))) break;
      }
      found[f].push_back({index, k});
    };
    for (uint32_t o = 0; o < folder.Files; ++o) {
      plan.BaseFileName(f, o, plan.Choice(f, o), name);
      add(plan.FileNameIndex(f, o));
    }
    for (uint32_t s = 0; s < folder.LinkSlots; ++s) {
      const TLinkSlot& slot = plan.Slots[folder.FirstLink + s];
      // The link is named from the file it belongs to, not from the folder it appears in, so the
      // file's own choice is worked out again.
      plan.BaseLinkName(slot.Folder, slot.Ordinal, plan.Choice(slot.Folder, slot.Ordinal), slot.Which, name);
      add(plan.LinkNameIndex(f, s));
    }
  });
  plan.ExceptionBegin.assign(folders.size() + 1, 0);
  for (size_t f = 0; f < folders.size(); ++f) {
    plan.ExceptionBegin[f] = uint32_t(plan.Exceptions.size());
    plan.Exceptions.insert(plan.Exceptions.end(), found[f].begin(), found[f].end());
  }
  plan.ExceptionBegin[folders.size()] = uint32_t(plan.Exceptions.size());
}

TExtent Take(uint64_t& cursor, uint64_t clusters) {
  const TExtent e{cursor, clusters};
  cursor += clusters;
  return e;
}

// Clusters: the boot sector's and the small system files' first, then the files of the
// segments in record order, with the $MFT growing in pieces between them when its records are
// used up, a little free space after each batch, and the volume bitmap at the end.
void PlaceClusters(TPlan& plan) {
  const uint64_t records = plan.Records;
  // Record numbers at which pieces of the $MFT begin, with the total at the end. They double from
  // 65536, with an extra break now and then: for 200,000 records they are 0, 65536, perhaps 98304,
  // 131072 and 200,000.
  std::vector<uint64_t> bounds{0};
  TRng rng(Hash(plan.Seed, uint64_t(TTopic::Clusters), 0));
  for (uint64_t b = 65536; b < records; b *= 2) {
    if (rng.Chance(0.3) && b / 2 >= 65536) bounds.push_back(b - b / 4);
    bounds.push_back(b);
  }
  bounds.push_back(records);
  uint64_t cursor = 0;
  plan.Boot = Take(cursor, 2);
  plan.AttrDef = Take(cursor, 1);
  plan.UpCase = Take(cursor, 32);
  plan.Secure = Take(cursor, 65);
  plan.RootIndex = Take(cursor, std::max<uint64_t>(1, plan.FolderIndexClusters(0)));
  plan.LogFile = Take(cursor, 16384);
  plan.Mirror = Take(cursor, 1);
  // One bit per record, rounded up to whole bytes and then to whole clusters.
  plan.MftBitmap = Take(cursor, ((records + 7) / 8 + ClusterSize - 1) / ClusterSize);
  plan.UsnJournal = Take(cursor, 2048);
  plan.Txf = Take(cursor, 16 + 2 * 2560);
  size_t extent = 0;
  // Places the pieces that hold records below upTo and have not been placed yet. `extent` lives
  // outside the lambda, so repeated calls go on where the last one stopped.
  auto growMft = [&](uint64_t upTo) {
    for (; extent + 1 < bounds.size() && bounds[extent] < upTo; ++extent) {
      // A record takes 1024 bytes.
      const uint64_t clusters = ((bounds[extent + 1] - bounds[extent]) * 1024 + ClusterSize - 1) / ClusterSize;
      plan.MftExtents.push_back(Take(cursor, clusters));
      plan.MftExtentRecords.push_back(bounds[extent]);
    }
  };
  growMft(FirstUserRecord);
  for (size_t i = 0; i < plan.Segments.size(); ++i) {
    TSegment& s = plan.Segments[i];
    // Must come before FirstLcn is set, as it moves the cursor. A segment with records 65500 to
    // 65599 calls for the piece that starts at 65536, which then lies just before the segment's
    // clusters.
    growMft(s.FirstRecord + s.Records);
    s.FirstLcn = cursor;
    // The gap is at most an eighth of the segment's clusters, and none for fewer than 8.
    cursor += s.Clusters + Hash(plan.Seed, uint64_t(TTopic::Clusters), 1, i) % (1 + s.Clusters / 8);
  }
  // Covers the free records after the last segment.
  growMft(records);
  // Adds a quarter and 65536 clusters of free space, rounded up to a multiple of 8 so that the
  // volume bitmap ends on a full byte. The bitmap is taken from this space, so the total need not
  // grow for it.
  uint64_t total = cursor + cursor / 4 + 65536;
  total = (total + 7) & ~uint64_t(7);
  plan.Bitmap = Take(cursor, (total / 8 + ClusterSize - 1) / ClusterSize);
  plan.TotalClusters = total;
}

bool TryPlan(TPlan& plan, uint64_t files, unsigned threads) {
  plan.Shape = PlanShape(plan.Seed, files);
  plan.Segments = CreationOrder(plan.Seed, plan.Shape);
  plan.Figures = {};
  std::vector<TLinkRequest> links = CountSegments(plan, threads);
  NumberRecords(plan);
  // Leaves early with TailRecord set and the later tables unfilled; such a plan serves just to
  // work out how many files to drop.
  if (plan.TailRecord > plan.Records) return false;
  // Slots must exist before names are told apart, since the names of links compete with those of
  // the target folder's files.
  PlaceLinks(plan, links);
  TellNamesApart(plan, threads);
  PlaceClusters(plan);
  return true;
}

}  // namespace

// Searches the folder's range, which PlaceLinks left in order of ordinal. Null means that the file
// has no further names.
const TLinkedFile* TPlan::FindLinked(uint32_t folder, uint32_t ordinal) const {
  const auto first = Linked.begin() + LinkedBegin[folder], last = Linked.begin() + LinkedBegin[folder + 1];
  const auto it =
      std::lower_bound(first, last, ordinal, [](const TLinkedFile& l, uint32_t o) { return l.Ordinal < o; });
  return it != last && it->Ordinal == ordinal ? &*it : nullptr;
}

// Returns 0 when the name can stay as it is; real suffixes start at 2, so 0 cannot be mistaken for
// one.
uint32_t TPlan::SuffixOf(uint32_t folder, uint32_t index) const {
  const auto first = Exceptions.begin() + ExceptionBegin[folder],
             last = Exceptions.begin() + ExceptionBegin[folder + 1];
  const auto it = std::lower_bound(first, last, index, [](const TNameException& e, uint32_t i) { return e.Index < i; });
  return it != last && it->Index == index ? it->Suffix : 0;
}

void TPlan::BaseFileName(uint32_t folder, uint32_t ordinal, const TFileChoice& choice, TName& out) const {
  static constexpr const char* RootFiles[] = {"pagefile.sys", "hiberfil.sys", "swapfile.sys"};
  out.Clear();
  if (folder == 0 && ordinal < 3) return out.Add(RootFiles[ordinal]);
  // A generator seeded from the file's place gives the same name on any thread and in any order of
  // calls.
  TRng rng(Hash(Seed, uint64_t(TTopic::FileName), folder, ordinal));
  // Numbering starts at a point between 0 and 4999 that belongs to the folder, so neighbouring
  // photos follow each other: a start of 41 gives IMG_0042, then IMG_0043.
  MakeFileName(rng, choice.Group, Hash(Seed, uint64_t(TTopic::FileName), folder) % 5000 + ordinal, out);
  Shorten(out, choice.MaxNameLength);
}

void TPlan::BaseLinkName(uint32_t folder, uint32_t ordinal, const TFileChoice& choice, unsigned which,
                         TName& out) const {
  // Folder and ordinal are packed into one 64-bit value without overlap, which keeps the streams
  // of different files and of their further names apart.
  TRng rng(Hash(Seed, uint64_t(TTopic::LinkName), (uint64_t(folder) << 32) | ordinal, which));
  // In 70 % of cases the link has the file's name before any suffix; whether it needs one is
  // decided in the target folder.
  if (rng.Chance(0.7)) return BaseFileName(folder, ordinal, choice, out);
  MakeFileName(rng, choice.Group, rng.Below(10000), out);
  Shorten(out, choice.MaxNameLength);
}

void TPlan::FileName(uint32_t folder, uint32_t ordinal, const TFileChoice& choice, TName& out) const {
  TName base;
  BaseFileName(folder, ordinal, choice, base);
  if (const uint32_t k = SuffixOf(folder, FileNameIndex(folder, ordinal))) WithSuffix(base, k, out);
  else out = base;
}

void TPlan::LinkName(uint32_t folder, uint32_t ordinal, const TFileChoice& choice, unsigned which, TName& out) const {
  // The entry gives the link's slot in its target folder, under which its suffix is stored. Asking
  // for a link before PlaceLinks has run, or for a file without any, is an error in the caller.
  const TLinkedFile* linked = FindLinked(folder, ordinal);
  if (!linked) throw std::logic_error("a hard link missing from the plan");
  const uint32_t target = choice.Targets[which];
  TName base;
  BaseLinkName(folder, ordinal, choice, which, base);
  if (const uint32_t k = SuffixOf(target, LinkNameIndex(target, linked->Slots[which]))) WithSuffix(base, k, out);
  else out = base;
}

uint16_t TPlan::SequenceOf(uint64_t record) const {
  // Low records use their own number, apart from record 0, which gets 1. Above them, 80 % get 1,
  // 15 % get 2 or 3 and 5 % get 4 to 40.
  if (record < 24) return uint16_t(record == 0 ? 1 : record);
  const uint64_t h = Hash(Seed, uint64_t(TTopic::Record), record);
  const uint64_t u = h % 100;
  // Most records are in their first use; reused ones count up with every deletion.
  return uint16_t(u < 80 ? 1 : u < 95 ? 2 + (h >> 8) % 2 : 4 + (h >> 16) % 37);
}

// Spreads segments evenly over the volume's life, so a later segment has a time no earlier than
// the one before. Times start one day after formatting and end at least 29 days before the last
// write.
uint64_t TPlan::TimeOfSegment(uint64_t segment) const {
  const uint64_t span = VolumeLastWrite - VolumeFormatted - 30 * Day;
  const double share = Segments.empty() ? 0.0 : double(segment) / double(Segments.size());
  return VolumeFormatted + Day + uint64_t(double(span) * share);
}

// Derived from the seed and not stored, so whoever asks gets the same answer. The last argument, 1
// here and 2 in FolderDeletedAfter, keeps the two choices independent.
bool TPlan::FolderExtensionBefore(uint32_t folder) const {
  return Hash(Seed, uint64_t(TTopic::Layout), folder, 1) % 5 == 0;
}

bool TPlan::FolderDeletedAfter(uint32_t folder) const {
  return Hash(Seed, uint64_t(TTopic::Layout), folder, 2) % 200 == 0;
}

uint64_t TPlan::FolderIndexClusters(uint32_t folder) const {
  const TFolder& f = Shape.Folders[folder];
  const uint64_t entries = uint64_t(f.Subfolders) + f.Files;
  // Index entries of about 110 bytes in 4 KiB blocks that are some 70 % full.
  return entries == 0 && !(f.Traits & FolderAttrList) ? 0 : 1 + entries * 110 * 10 / 7 / ClusterSize;
}

TPlan MakePlan(uint64_t seed, uint64_t records, unsigned threads) {
  if (records < 1000) throw std::invalid_argument("a dump needs at least 1000 records");
  TPlan plan;
  plan.Seed = seed;
  plan.Records = records;
  // About 1.02 records per file (deleted records, extension records and folders with them),
  // and a few free records left at the end, as the MFT grows ahead of its use.
  const uint64_t room = records - FirstUserRecord - 16 - records / 2000;
  uint64_t files = uint64_t(double(room) / 1.0195);
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (TryPlan(plan, files, threads)) return plan;
    const uint64_t over = plan.TailRecord - records;
    // Drops the overshoot plus a sixteenth and 16 more, so that the next try is likely to fit: 160
    // records too many take away 186 files. The minimum keeps at least one file.
    files -= std::min(files - 1, over + over / 16 + 16);
    // Starts from an empty plan, because the failed try has already filled in the shape, the
    // segments and the figures.
    plan = TPlan{};
    plan.Seed = seed;
    plan.Records = records;
  }
  throw std::runtime_error("could not plan the records");
}

}  // namespace tarvelo::synthetic
