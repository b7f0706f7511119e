/*
 * Builds the raw MFT records of a planned dump, one segment at a time, into a buffer the caller
 * hands over. A segment is either one folder or a batch of files; for each item the code gathers
 * names, times and cluster runs from the plan, decides what fits in the base record, writes it
 * and, where the plan asks, adds an extension record and a deleted neighbour. The choices made
 * here come from hashes of the seed and a record or folder number, so a segment comes out the same
 * whatever was made before it. The writer, names and runs are shared by the methods and
 * overwritten from record to record, so a record must be finished before the next begins.
 */
#include "RecordMaker.h"

#include <algorithm>
#include <cstring>

#include "Names.h"
#include "Random.h"

namespace tarvelo::synthetic {

namespace {

// The reparse tag NTFS uses for symbolic links; it fills the first four bytes of the attribute's
// value.
constexpr uint32_t SymlinkTag = 0xA000000C;

// Works for any nonzero multiple, not just powers of two: 4097 to 4096 gives 8192, and 0 stays 0.
uint64_t RoundUp(uint64_t n, uint64_t to) { return (n + to - 1) / to * to; }

// The name spaces of a name: 3 when the long name is itself a valid 8.3 name, else 1 (Win32),
// with a separate 8.3 name (2) in folders that make them.
uint8_t NameSpaceOf(const TName& name, uint32_t index, bool shortNames, TName& dos, bool& hasDos) {
  // The two results differ on purpose: a long name that isn't valid 8.3 is in space 1 even where
  // the folder makes no short names. Test hasDos, not the name space, before writing dos.
  const bool separate = MakeDosName(name, index, dos);
  hasDos = separate && shortNames;
  return separate ? 1 : 3;
}

// Writes the value as 8 bytes of header, 12 of offsets, lengths and flags, then the same path
// twice. For a name of 5 units the path has 15, or 30 bytes: the value takes 80 bytes and the
// length at offset 4 is 72, as it leaves out the header.
void SymlinkData(TRecordWriter& w, const TName& name) {
  TName target;
  target.Add(u"..\\Common\\");
  // The cap holds the path to 70 units, so the value never passes 300 bytes.
  for (unsigned i = 0; i < name.Length && i < 60; ++i) target.Add(name.Units[i]);
  const uint32_t pathBytes = 2 * target.Length;
  uint8_t* v = w.Resident(attr::ReparsePoint, 8 + 12 + 2 * pathBytes);
  auto put16 = [](uint8_t* at, uint16_t x) { std::memcpy(at, &x, 2); };
  std::memcpy(v, &SymlinkTag, 4);
  put16(v + 4, uint16_t(12 + 2 * pathBytes));
  put16(v + 8, 0);                     // substitute name offset
  put16(v + 10, uint16_t(pathBytes));  // and length
  put16(v + 12, uint16_t(pathBytes));  // print name offset
  put16(v + 14, uint16_t(pathBytes));  // and length
  const uint32_t relative = 1;
  std::memcpy(v + 16, &relative, 4);
  std::memcpy(v + 20, target.Units, pathBytes);
  std::memcpy(v + 20 + pathBytes, target.Units, pathBytes);
}

}  // namespace

// Takes the base record, not the first record of the file: the two differ when the extension comes
// first, and another base gives other times.
TTimes FileTimesOf(const TPlan& plan, size_t segment, uint64_t base) {
  return FileTimes(Hash(plan.Seed, uint64_t(TTopic::Record), base), plan.TimeOfSegment(segment));
}

TTimes FolderTimesOf(const TPlan& plan, uint32_t folder) {
  const TFolder& f = plan.Shape.Folders[folder];
  return FolderTimes(Hash(plan.Seed, uint64_t(TTopic::Record), f.Record), plan.TimeOfSegment(f.Segment));
}

// The two ranges of h can't meet, so a folder never gets both bits. A hidden folder with h = 98
// gets 0x2006.
uint32_t FolderAttributesOf(const TPlan& plan, uint32_t folder) {
  const TFolder& f = plan.Shape.Folders[folder];
  const uint64_t h = Hash(plan.Seed, uint64_t(TTopic::Record), f.Record) % 100;
  uint32_t attributes = (f.Traits & HiddenFolder) ? 0x06 : 0;
  if (h < 3) attributes |= 0x01;  // a folder with a customised view
  if (h >= 97) attributes |= 0x2000;
  return attributes;
}

// Gives 1 to 64, never 0. The last argument keeps this hash apart from the one in Lsn, which
// passes 2 for the same record.
uint16_t TRecordMaker::UpdateSequence(uint64_t record) const {
  return uint16_t(1 + Hash(Plan.Seed, uint64_t(TTopic::Record), record, 1) % 0x40);
}

// Each segment has a window of 0x1000 numbers, so a later segment's are always higher, while
// records within one segment come in no order. Segment 2 draws from 0x4002000 to 0x4002FFF.
uint64_t TRecordMaker::Lsn(size_t segment, uint64_t record) const {
  return 0x4000000 + uint64_t(segment) * 0x1000 + Hash(Plan.Seed, uint64_t(TTopic::Record), record, 2) % 0x1000;
}

void TRecordMaker::Segment(size_t i, uint8_t* out) {
  const TSegment& s = Plan.Segments[i];
  if (s.FileCount == 0) return Folder(i, out);
  ForEachFile(Plan, i, [&](uint32_t o, const TFileChoice& c, uint64_t record, uint64_t lcn) {
    // out stands for the segment's first record, so a file's place is its distance from there.
    uint8_t* at = out + (record - s.FirstRecord) * RecordSize;
    File(i, o, c, record, lcn, at);
    // Records() counts the deleted record too, as the last one: a file at record 50 with 3 records
    // has its base and extension in 50 and 51 and the deleted one in 52.
    if (c.DeletedAfter) DeletedFile(i, record + c.Records() - 1, s.Folder, at + (c.Records() - 1) * RecordSize);
  });
}

// Sizes are worked out first, because whether the data is resident depends on everything else in
// the base record. Then the base is written and finished, and last the extension, if there is one.
void TRecordMaker::File(size_t segment, uint32_t o, const TFileChoice& c, uint64_t record, uint64_t lcn, uint8_t* out) {
  const TSegment& seg = Plan.Segments[segment];
  const uint32_t f = seg.Folder;
  const TFolder& folder = Plan.Shape.Folders[f];
  const bool before = c.AttrList == TAttrList::DataBefore, extension = c.AttrList != TAttrList::None;
  const bool dataOut = c.AttrList == TAttrList::DataAfter || before, namesOut = c.AttrList == TAttrList::NamesAfter;
  // From record 100, DataBefore puts the extension in 100 and the base in 101; otherwise the base
  // is 100 and the extension 101. Without a list ext goes unused.
  const uint64_t base = BaseRecordOf(c, record), ext = before ? record : base + 1;
  uint8_t* baseOut = out + (before ? RecordSize : 0);
  // One hash serves several small decisions below, each from its own bits or remainder; changing
  // how one is taken leaves the others as they were.
  const uint64_t h = Hash(Plan.Seed, uint64_t(TTopic::Record), base);

  Plan.FileName(f, o, c, Name);
  bool dos = false;
  const uint8_t nameSpace =
      NameSpaceOf(Name, Plan.FileNameIndex(f, o), (folder.Traits & ShortNames) && c.ExtraNames <= 1, Dos, dos);
  for (unsigned k = 0; k < c.ExtraNames; ++k) Plan.LinkName(f, o, c, k, Links[k]);
  const TTimes t = FileTimesOf(Plan, segment, base);
  const uint64_t allocated = RoundUp(c.Size, ClusterSize);
  // Three files in ten show zero sizes in their names, while the data attribute still has the true
  // size.
  const bool staleSizes = h % 10 < 3;  // a name's sizes are updated lazily
  const uint32_t nameFlags = c.Attributes;

  // What the base record must hold, to see whether the data fits in it too.
  size_t used = TRecordWriter::ResidentSize(StandardInformationSize, 0) + FileNameSize(Name.Length) +
                (dos ? FileNameSize(Dos.Length) : 0);
  uint32_t listSize = 0;
  if (!namesOut)
    for (unsigned k = 0; k < c.ExtraNames; ++k) used += FileNameSize(Links[k].Length);
  if (extension) {
    // Must match the entries written below: standard information, the name, the 8.3 name if any,
    // the data, and each further name that is moved out. With an 8.3 name and one name moved out
    // that makes 5.
    listSize = (2 + dos + (namesOut ? c.ExtraNames + 1 : 1)) * AttrListEntrySize(0);
    used += TRecordWriter::ResidentSize(listSize, 0);
  }
  // What is left after the record's header and its end marker.
  const size_t room = RecordSize - 0x38 - 8;
  const bool resident = c.HasData() && !dataOut && !c.Compressed && !c.Sparse && c.Size <= 600 &&
                        used + TRecordWriter::ResidentSize(uint32_t(c.Size), 0) <= room;
  // When this is skipped, Runs still holds an earlier record's runs, so the data attribute below
  // is filled under the same condition.
  if (c.HasData() && !resident && c.Size) FileRuns(Plan.Seed, f, o, c, lcn, Runs);
  if (c.Size && !resident && Runs.Overflowed()) RecordOverflow(base);

  // Attribute numbers in the base record: standard information, list, names, data.
  const uint16_t nameId = extension ? 2 : 1, links = uint16_t(1 + dos + c.ExtraNames);
  W.Begin(baseOut, base, Plan.SequenceOf(base), flags::InUse, 0, Lsn(segment, base));
  // The 8.3 name counts as a link, and so do names held in the extension record.
  W.SetLinks(links);
  StandardInformation(W, t, c.Attributes, 0x100 + uint32_t(h >> 20) % 700, h >> 40);
  if (extension) {
    uint8_t* e = W.Resident(attr::AttributeList, listSize);
    const uint64_t baseRef = Plan.SequenceRef(base), extRef = Plan.SequenceRef(ext);
    e = AttrListEntry(e, attr::StandardInformation, baseRef, 0);
    e = AttrListEntry(e, attr::FileName, baseRef, nameId);
    if (dos) e = AttrListEntry(e, attr::FileName, baseRef, uint16_t(nameId + 1));
    // The extension holds nothing but these names, so their numbers start at 0 and follow the
    // order of the loop that writes them at the end.
    if (namesOut)
      for (unsigned k = 0; k < c.ExtraNames; ++k) e = AttrListEntry(e, attr::FileName, extRef, uint16_t(k));
    // Data moved out is the extension's only attribute, number 0. In the base it follows the
    // names: with a list and an 8.3 name, those are 2 and 3 and the data is 4.
    AttrListEntry(e, attr::Data, dataOut ? extRef : baseRef, dataOut ? 0 : uint16_t(nameId + 1 + dos));
  }
  // Further names first, the file's own last: of names in several folders the last one read is
  // the one a reader that keeps a single name keeps.
  if (!namesOut)
    for (unsigned k = 0; k < c.ExtraNames; ++k)
      FileName(W, Plan.FolderRef(c.Targets[k]), t, staleSizes ? 0 : allocated, staleSizes ? 0 : c.Size, nameFlags,
               (h >> (8 + k)) % 5 == 0 ? 0 : 1, Links[k]);
  const bool dosFirst = !extension && (h & 0x100000);  // the list gives the names' numbers in order
  if (dos && dosFirst) FileName(W, Plan.FolderRef(f), t, 0, 0, nameFlags, 2, Dos);
  FileName(W, Plan.FolderRef(f), t, staleSizes ? 0 : allocated, staleSizes ? 0 : c.Size, nameFlags, nameSpace, Name);
  if (dos && !dosFirst) FileName(W, Plan.FolderRef(f), t, 0, 0, nameFlags, 2, Dos);
  TRecordWriter::TNonResident data;
  if (c.HasData() && !resident && c.Size) {
    data.Type = attr::Data;
    data.Flags = c.Compressed ? 0x0001 : c.Sparse ? 0x8000 : 0;
    // A power of two: compression works on units of 16 clusters.
    data.CompressionUnit = c.Compressed ? 4 : 0;
    data.Vcns = Runs.VcnCount();
    data.Allocated = data.Vcns * ClusterSize;
    data.DataSize = c.Size;
    data.ValidSize = c.ValidSize;
    data.CompressedSize = c.Clusters * ClusterSize;
    data.Runs = Runs.Bytes();
    data.RunsLength = Runs.Size();
  }
  // An empty file has no runs to describe, so its data is a resident attribute of no bytes.
  if (!dataOut && c.HasData()) {
    if (resident || c.Size == 0) W.Resident(attr::Data, uint32_t(c.Size));
    else W.NonResident(data);
  }
  if (c.Symlink) SymlinkData(W, Name);
  W.Finish(UpdateSequence(base));
  if (!extension) return;

  // The reference to the base is what marks this as an extension; base records pass 0 there.
  W.Begin(out + (before ? 0 : RecordSize), ext, Plan.SequenceOf(ext), flags::InUse, Plan.SequenceRef(base),
          Lsn(segment, ext));
  if (dataOut) W.NonResident(data);
  else
    for (unsigned k = 0; k < c.ExtraNames; ++k)
      FileName(W, Plan.FolderRef(c.Targets[k]), t, 0, 0, nameFlags, 1, Links[k]);
  W.Finish(UpdateSequence(ext));
}

// Adds to whichever record is open, base or extension. The allocation must come before the bitmap,
// since a folder's attribute list numbers them 0 and 1.
void TRecordMaker::FolderIndex(uint32_t folder, uint64_t lcn, uint64_t clusters) {
  Runs.Clear();
  if (clusters >= 8 && Hash(Plan.Seed, uint64_t(TTopic::Clusters), folder) % 3 == 0) {
    // The index grew after other files were written: a second piece further on.
    const uint64_t first = clusters / 3;
    // The index starts in the higher piece: of 9 clusters, the first 3 lie at lcn + 6 and the
    // other 6 at lcn, so the second run steps backwards.
    Runs.Data(lcn + clusters - first, first);
    Runs.Data(lcn, clusters - first);
  } else {
    Runs.Data(lcn, clusters);
  }
  TRecordWriter::TNonResident index;
  index.Type = attr::IndexAllocation;
  index.Name = I30;
  index.NameLength = 4;
  index.Vcns = clusters;
  index.Allocated = index.DataSize = index.ValidSize = clusters * ClusterSize;
  index.Runs = Runs.Bytes();
  index.RunsLength = Runs.Size();
  W.NonResident(index);
  // One bit per cluster in whole groups of 8 bytes: 70 clusters take 16 bytes. The cap keeps the
  // bitmap small enough to stay resident; clusters past 4096 get no bit.
  const uint32_t bytes = uint32_t(std::min<uint64_t>(512, RoundUp((clusters + 7) / 8, 8)));
  uint8_t* bits = W.Resident(attr::Bitmap, bytes, I30, 4);
  for (uint64_t b = 0; b < clusters && b < 8ull * bytes; ++b) bits[b / 8] |= uint8_t(1u << (b % 8));
}

void TRecordMaker::Folder(size_t segment, uint8_t* out) {
  const TSegment& seg = Plan.Segments[segment];
  const uint32_t f = seg.Folder;
  const TFolder& folder = Plan.Shape.Folders[f];
  const bool extension = folder.Traits & FolderAttrList, before = extension && Plan.FolderExtensionBefore(f);
  // The base number comes from the folder, while out begins at the segment's first record. With
  // the extension in front, that first record must be base - 1.
  const uint64_t base = folder.Record, ext = before ? base - 1 : base + 1;
  const uint64_t h = Hash(Plan.Seed, uint64_t(TTopic::Record), base);
  const uint64_t clusters = seg.Clusters;
  Plan.Shape.NameOf(f, Name);
  bool dos = false;
  const uint8_t nameSpace =
      NameSpaceOf(Name, folder.NameIndex, Plan.Shape.Folders[folder.Parent].Traits & ShortNames, Dos, dos);
  const TTimes t = FolderTimesOf(Plan, f);
  const uint32_t attributes = FolderAttributesOf(Plan, f);

  W.Begin(out + (before ? RecordSize : 0), base, Plan.SequenceOf(base), flags::InUse | flags::Folder, 0,
          Lsn(segment, base));
  W.SetLinks(uint16_t(1 + dos));
  StandardInformation(W, t, attributes, 0x100 + uint32_t(h >> 20) % 700, h >> 40);
  if (extension) {
    // The last three entries are longer, as they carry the index's name of 4 units.
    const uint32_t size = (2 + dos) * AttrListEntrySize(0) + 3 * AttrListEntrySize(4);
    uint8_t* e = W.Resident(attr::AttributeList, size);
    const uint64_t baseRef = Plan.SequenceRef(base), extRef = Plan.SequenceRef(ext);
    e = AttrListEntry(e, attr::StandardInformation, baseRef, 0);
    e = AttrListEntry(e, attr::FileName, baseRef, 2);
    if (dos) e = AttrListEntry(e, attr::FileName, baseRef, 3);
    // Standard information, list and name take 0 to 2, so the index root is 3, or 4 after an 8.3
    // name. The writes below must keep that order.
    e = AttrListEntry(e, attr::IndexRoot, baseRef, uint16_t(3 + dos), I30, 4);
    e = AttrListEntry(e, attr::IndexAllocation, extRef, 0, I30, 4);
    AttrListEntry(e, attr::Bitmap, extRef, 1, I30, 4);
  }
  const uint32_t nameFlags = flags::NameOfFolder | attributes;
  FileName(W, Plan.FolderRef(folder.Parent), t, 0, 0, nameFlags, nameSpace, Name);
  if (dos) FileName(W, Plan.FolderRef(folder.Parent), t, 0, 0, nameFlags, 2, Dos);
  IndexRoot(W, I30, 4, clusters != 0);
  if (clusters && !extension) FolderIndex(f, seg.FirstLcn, clusters);
  W.Finish(UpdateSequence(base));
  if (extension) {
    W.Begin(out + (before ? 0 : RecordSize), ext, Plan.SequenceOf(ext), flags::InUse, Plan.SequenceRef(base),
            Lsn(segment, ext));
    // The list already names an allocation and a bitmap in this record, so both are written even
    // for a folder without clusters of its own.
    FolderIndex(f, seg.FirstLcn, std::max<uint64_t>(1, clusters));
    W.Finish(UpdateSequence(ext));
  }
  // The extension shifts the deleted record by one whether it lies before or after the base: from
  // first record 200 it is 202, without an extension 201.
  if (Plan.FolderDeletedAfter(f))
    DeletedFolder(segment, seg.FirstRecord + 1 + extension, f, out + (1 + extension) * RecordSize);
}

void TRecordMaker::DeletedFile(size_t segment, uint64_t record, uint32_t folder, uint8_t* out) {
  // Each draw moves the generator on, so adding or reordering one changes everything drawn after
  // it.
  TRng rng(Hash(Plan.Seed, uint64_t(TTopic::Deleted), record));
  const TSegment& seg = Plan.Segments[segment];
  if (rng.Chance(0.5)) {
    Name.Clear();
    Name.Add(u"~tmp");
    Name.AddNumber(rng.Below(100000), 5);
    Name.Add(rng.Chance(0.5) ? u".tmp" : u".part");
  } else {
    MakeFileName(rng, Plan.Shape.Folders[folder].Group, rng.Below(10000), Name);
    Shorten(Name, 120);  // beside its data
  }
  const TTimes t = FileTimes(rng.Next(), Plan.TimeOfSegment(segment));
  // The added 1 keeps the larger sizes from being zero; the small ones may be, which gives empty
  // resident data.
  const uint64_t size = rng.Chance(0.3) ? rng.Below(600) : uint64_t(rng.LogNormal(40'000, 2.0)) + 1;
  // NTFS raises the sequence number when it frees a record, so references to the old file no
  // longer match.
  W.Begin(out, record, uint16_t(Plan.SequenceOf(record) + 1), 0, 0, Lsn(segment, record));
  W.SetLinks(1);
  StandardInformation(W, t, 0x20, 0x100, 0);
  FileName(W, Plan.FolderRef(folder), t, RoundUp(size, ClusterSize), size, 0x20, 1, Name);
  if (size < 600 && TRecordWriter::ResidentSize(uint32_t(size), 0) <= W.Room()) {
    W.Resident(attr::Data, uint32_t(size));
  } else {
    // Its clusters were freed and may hold another file's data by now.
    Runs.Clear();
    Runs.Data(seg.FirstLcn + rng.Below(seg.Clusters + 1), RoundUp(size, ClusterSize) / ClusterSize);
    TRecordWriter::TNonResident data;
    data.Type = attr::Data;
    data.Vcns = Runs.VcnCount();
    data.Allocated = data.Vcns * ClusterSize;
    data.DataSize = data.ValidSize = size;
    data.Runs = Runs.Bytes();
    data.RunsLength = Runs.Size();
    W.NonResident(data);
  }
  W.Finish(UpdateSequence(record));
}

void TRecordMaker::DeletedFolder(size_t segment, uint64_t record, uint32_t folder, uint8_t* out) {
  TRng rng(Hash(Plan.Seed, uint64_t(TTopic::Deleted), record));
  MakeFolderName(rng, false, Name);
  const TTimes t = FolderTimes(rng.Next(), Plan.TimeOfSegment(segment));
  // A folder that was removed: NTFS clears only the in-use flag.
  W.Begin(out, record, uint16_t(Plan.SequenceOf(record) + 1), flags::Folder, 0, Lsn(segment, record));
  W.SetLinks(1);
  StandardInformation(W, t, 0, 0x100, 0);
  FileName(W, Plan.FolderRef(folder), t, 0, 0, flags::NameOfFolder, 1, Name);
  IndexRoot(W, I30, 4, false);
  W.Finish(UpdateSequence(record));
}

// Free records have a header and no attributes, with sequence number 1 and no in-use flag. A count
// of 0 writes nothing.
void TRecordMaker::Free(uint64_t first, uint64_t count, uint8_t* out) {
  for (uint64_t r = first; r < first + count; ++r, out += RecordSize) {
    W.Begin(out, r, 1, 0, 0, 0);
    W.Finish(1);
  }
}

}  // namespace tarvelo::synthetic
