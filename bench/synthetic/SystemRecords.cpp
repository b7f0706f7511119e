/*
 * Writes the records of the volume's system files. SystemEntries gives names, parents, sizes and
 * attributes as a table; TRecordMaker::System first fills the reserved records, then writes one
 * record per entry, with contents chosen by record number, and last the root folder, which the
 * table leaves out. The records go through the maker's single writer and run list, so one must be
 * finished before the next begins, and the run list is cleared before it is used for another
 * attribute.
 */
#include "SystemRecords.h"

#include <cstring>

#include "Attributes.h"
#include "RecordMaker.h"

namespace tarvelo::synthetic {

namespace {

constexpr uint64_t LogFileSize = 64ull << 20, ContainerSize = 10ull << 20, BlfSize = 65536;

// One bit per cluster, rounded up to whole bytes and then to a multiple of 8: 100 clusters need 13
// bytes and take 16.
uint64_t BitmapBytes(const TPlan& plan) { return ((plan.TotalClusters + 7) / 8 + 7) & ~7ull; }

// Takes the runs as the caller has filled them. Allocated comes from the VCN count, so holes count
// as well as stored clusters. The writer copies the run bytes into the record, so the caller may
// clear the list right after.
void NonResidentData(TRecordWriter& w, TRunList& runs, const char16_t* name, uint8_t nameLength, uint64_t size,
                     uint64_t valid) {
  TRecordWriter::TNonResident d;
  d.Type = attr::Data;
  d.Name = name;
  d.NameLength = nameLength;
  d.Vcns = runs.VcnCount();
  d.Allocated = d.Vcns * ClusterSize;
  d.DataSize = size;
  d.ValidSize = valid;
  d.Runs = runs.Bytes();
  d.RunsLength = runs.Size();
  w.NonResident(d);
}

// For data in one extent: size is both the data size and the valid size, and whatever runs held
// before is dropped.
void ExtentData(TRecordWriter& w, TRunList& runs, const TExtent& e, uint64_t size) {
  runs.Clear();
  runs.Data(e.Lcn, e.Clusters);
  NonResidentData(w, runs, nullptr, 0, size, size);
}

}  // namespace

// A size of zero stands for folders and for files whose unnamed data is empty or absent; the
// contents of $Secure and $UsnJrnl lie in named streams, whose sizes System sets itself.
std::vector<TSystemEntry> SystemEntries(const TPlan& plan) {
  return {
      {0, 5, "$MFT", false, plan.Records * RecordSize, 0x06},
      {1, 5, "$MFTMirr", false, 4 * RecordSize, 0x06},
      {2, 5, "$LogFile", false, LogFileSize, 0x06},
      {3, 5, "$Volume", false, 0, 0x06},
      {4, 5, "$AttrDef", false, 2560, 0x06},
      {6, 5, "$Bitmap", false, BitmapBytes(plan), 0x06},
      {7, 5, "$Boot", false, 8192, 0x06},
      {8, 5, "$BadClus", false, 0, 0x06},
      {9, 5, "$Secure", false, 0, 0x06},
      {10, 5, "$UpCase", false, 131072, 0x06},
      {11, 5, "$Extend", true, 0, 0x06},
      {24, 11, "$Quota", false, 0, 0x06},
      {25, 11, "$ObjId", false, 0, 0x06},
      {26, 11, "$Reparse", false, 0, 0x06},
      {27, 11, "$RmMetadata", true, 0, 0x06},
      {28, 27, "$Repair", false, 0, 0x06},
      {29, 27, "$TxfLog", true, 0, 0x06},
      {30, 27, "$Txf", true, 0, 0x06},
      {31, 29, "$Tops", false, 60, 0x06},
      {32, 29, "$TxfLog.blf", false, BlfSize, 0x06},
      {33, 29, "$TxfLogContainer00000000000000000001", false, ContainerSize, 0x06},
      {34, 29, "$TxfLogContainer00000000000000000002", false, ContainerSize, 0x06},
      {35, 11, "$UsnJrnl", false, 0, 0x26},
      {36, 11, "$Deleted", true, 0, 0x06},
  };
}

void TRecordMaker::System(uint8_t* out) {
  const TTimes t = SameTimes(VolumeFormatted);
  for (uint64_t r = 0; r < FirstUserRecord; ++r) {
    uint8_t* rec = out + r * RecordSize;
    if (r >= 12 && r < 24) {
      // Reserved: 12 to 15 marked in use without a name, 16 to 23 free.
      W.Begin(rec, r, Plan.SequenceOf(r), r < 16 ? flags::InUse : 0, 0, 0);
      StandardInformation(W, t, 0x06, 0x100, 0);
      if (r < 16) W.Resident(attr::Data, 0);
      W.Finish(UpdateSequence(r));
    }
  }
  Runs.Clear();
  for (const TSystemEntry& e : SystemEntries(Plan)) {
    const uint64_t r = e.Record;
    uint8_t* rec = out + r * RecordSize;
    // These four records hold view indexes such as $SDH or $O instead of an index of file names,
    // and are flagged for it.
    const bool view = r == 9 || (r >= 24 && r <= 26);
    const uint16_t recordFlags = flags::InUse | (e.Folder ? flags::Folder : 0) | (view ? flags::ViewIndex : 0) |
                                 (r >= 24 && r <= 26 ? 0x0004 : 0);
    W.Begin(rec, r, Plan.SequenceOf(r), recordFlags, 0, 0x1000 + r);
    // Has to follow Begin, which clears the whole record, link count included.
    W.SetLinks(1);
    StandardInformation(W, t, e.Attributes, r == 9 ? 0 : 0x100, 0);
    TName name;
    name.Add(e.Name);
    FileName(W, Plan.SequenceRef(e.Parent), t, 0, 0, e.Attributes | (e.Folder ? flags::NameOfFolder : 0), 3, name);
    switch (r) {
      case 0: {
        Runs.Clear();
        // One run per extent, in file order; each offset is taken from the start of the extent
        // before it, the first from zero.
        for (const TExtent& x : Plan.MftExtents) Runs.Data(x.Lcn, x.Clusters);
        NonResidentData(W, Runs, nullptr, 0, e.Size, e.Size);
        Runs.Clear();
        Runs.Data(Plan.MftBitmap.Lcn, Plan.MftBitmap.Clusters);
        TRecordWriter::TNonResident bitmap;
        bitmap.Type = attr::Bitmap;
        bitmap.Vcns = Plan.MftBitmap.Clusters;
        bitmap.Allocated = bitmap.Vcns * ClusterSize;
        // One bit per record, rounded like the cluster bitmap: 1,000,001 records give 125,001
        // bytes, rounded up to 125,008.
        bitmap.DataSize = bitmap.ValidSize = ((Plan.Records + 7) / 8 + 7) & ~7ull;
        bitmap.Runs = Runs.Bytes();
        bitmap.RunsLength = Runs.Size();
        W.NonResident(bitmap);
        break;
      }
      case 1: ExtentData(W, Runs, Plan.Mirror, e.Size); break;
      case 2: ExtentData(W, Runs, Plan.LogFile, e.Size); break;
      case 3: {
        // Resident hands back zeroed bytes, so setting the first is enough to make a value that is
        // not all zero.
        W.Resident(attr::ObjectId, 16)[0] = 0x5A;
        W.Resident(attr::SecurityDescriptor, 100)[0] = 1;
        static constexpr char16_t Label[] = u"Synthetic";
        // Nine UTF-16 units are 18 bytes; the terminator of the literal is left out.
        std::memcpy(W.Resident(attr::VolumeName, 18), Label, 18);
        uint8_t* info = W.Resident(attr::VolumeInformation, 12);
        info[8] = 3, info[9] = 1;  // NTFS 3.1
        W.Resident(attr::Data, 0);
        break;
      }
      case 4:
        W.Resident(attr::SecurityDescriptor, 100)[0] = 1;
        ExtentData(W, Runs, Plan.AttrDef, e.Size);
        break;
      case 6: ExtentData(W, Runs, Plan.Bitmap, e.Size); break;
      case 7:
        W.Resident(attr::SecurityDescriptor, 100)[0] = 1;
        ExtentData(W, Runs, Plan.Boot, e.Size);
        break;
      case 8:
        W.Resident(attr::Data, 0);
        Runs.Clear();
        // One hole as long as the volume: the stream has the volume's full size but owns no
        // clusters, and its valid size is zero.
        Runs.Hole(Plan.TotalClusters);
        NonResidentData(W, Runs, u"$Bad", 4, Plan.TotalClusters * ClusterSize, 0);
        break;
      case 9:
        Runs.Clear();
        Runs.Data(Plan.Secure.Lcn, Plan.Secure.Clusters);
        NonResidentData(W, Runs, u"$SDS", 4, 262396, 262396);
        IndexRoot(W, u"$SDH", 4, false, 0, 0x12);
        IndexRoot(W, u"$SII", 4, false, 0, 0x10);
        break;
      case 10:
        ExtentData(W, Runs, Plan.UpCase, e.Size);
        W.Resident(attr::Data, 32, u"$Info", 5)[0] = 32;
        break;
      case 24:
        IndexRoot(W, u"$O", 2, false, 0, 0x11);
        IndexRoot(W, u"$Q", 2, false, 0, 0x10);
        break;
      case 25: IndexRoot(W, u"$O", 2, false, 0, 0x13); break;
      case 26: IndexRoot(W, u"$R", 2, false, 0, 0x14); break;
      case 28:
        W.Resident(attr::Data, 0);
        W.Resident(attr::Data, 8, u"$Config", 7);
        break;
      case 31: W.Resident(attr::Data, 60); break;
      // The log and its two containers lie back to back in the Txf extent, which must therefore
      // have at least 16 + 2560 + 2560 = 5136 clusters. These counts match BlfSize and
      // ContainerSize for clusters of 4096 bytes.
      case 32: ExtentData(W, Runs, {Plan.Txf.Lcn, 16}, e.Size); break;
      case 33: ExtentData(W, Runs, {Plan.Txf.Lcn + 16, 2560}, e.Size); break;
      case 34: ExtentData(W, Runs, {Plan.Txf.Lcn + 16 + 2560, 2560}, e.Size); break;
      case 35:
        Runs.Clear();
        // The journal starts with a hole, and its clusters follow at VCN 8192. The sizes below
        // include the hole: with 100 stored clusters they are 8292 clusters less 1234 bytes.
        Runs.Hole(8192);
        Runs.Data(Plan.UsnJournal.Lcn, Plan.UsnJournal.Clusters);
        NonResidentData(W, Runs, u"$J", 2, Runs.VcnCount() * ClusterSize - 1234, Runs.VcnCount() * ClusterSize - 1234);
        W.Resident(attr::Data, 32, u"$Max", 4)[0] = 0x20;
        break;
      default:
        // The entries without a case of their own are all folders, such as $Extend and $Deleted,
        // and get a file name index.
        if (e.Folder) IndexRoot(W, I30, 4, r == 5);
        break;
    }
    W.Finish(UpdateSequence(r));
  }
  // The root, which names itself as its parent.
  uint8_t* rec = out + 5 * RecordSize;
  W.Begin(rec, 5, Plan.SequenceOf(5), flags::InUse | flags::Folder, 0, 0x1005);
  W.SetLinks(1);
  StandardInformation(W, t, 0x06, 0x100, 0);
  TName dot;
  dot.Add(u'.');
  FileName(W, Plan.SequenceRef(5), t, 0, 0, flags::NameOfFolder | 0x06, 3, dot);
  IndexRoot(W, I30, 4, true);
  // The root is folder 0 in the shape but record 5 on the volume; this call takes the folder
  // number.
  FolderIndex(0, Plan.RootIndex.Lcn, Plan.RootIndex.Clusters);
  W.Finish(UpdateSequence(5));
}

}  // namespace tarvelo::synthetic
