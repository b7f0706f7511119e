#pragma once
// The plan of a synthetic MFT: the folder tree, the order in which folders and batches of files
// took their records (as a disk fills up: interleaved, parents now and then after their
// children), their record numbers and clusters, the hard links between folders and the names
// that had to be told apart. It holds a few dozen bytes per folder and per hard-linked file,
// nothing per ordinary file: a file is made again from its folder and number when needed.
#include <cstdint>
#include <vector>

#include "FileChoice.h"
#include "Name.h"
#include "Shape.h"

namespace tarvelo::synthetic {

// A run of consecutive records: a folder's record (FileCount 0) or a batch of its files.
struct TSegment {
  uint64_t FirstRecord = 0;
  uint64_t FirstLcn = 0;
  uint64_t Clusters = 0;
  uint32_t Folder = 0;
  uint32_t FirstFile = 0;
  uint32_t FileCount = 0;
  uint32_t Records = 0;
};

// A file with names in other folders; Slots: its names' places among those folders' links.
struct TLinkedFile {
  uint32_t Folder = 0, Ordinal = 0;
  uint32_t Slots[3] = {};
};

struct TLinkSlot {
  uint32_t Folder = 0, Ordinal = 0;  // the file
  uint32_t Which = 0;                // which of its further names
};

// A name that a name made earlier in its folder already had: it gets " (Suffix)".
struct TNameException {
  uint32_t Index = 0;  // its number among the folder's names
  uint32_t Suffix = 0;
};

struct TExtent {
  uint64_t Lcn = 0, Clusters = 0;
};

// What the dump holds, for the summary and for checking a scan against.
struct TFigures {
  uint64_t InUse = 0, Deleted = 0, Folders = 0, Files = 0;
  uint64_t HardLinked = 0, ExtraNames = 0, AttrLists = 0, ExtensionRecords = 0;
  uint64_t LogicalBytes = 0;  // every file once
  // What a scan lists below the root: hard-link names the merge keeps count once per folder.
  uint64_t ListedFiles = 0, ListedFolders = 0, ListedBytes = 0;
};

// Records 0 to 23 and the $Extend folders and files after them.
constexpr uint64_t FirstUserRecord = 37;

class TPlan {
public:
  uint64_t Seed = 0;
  uint64_t Records = 0;     // of the whole dump
  uint64_t TailRecord = 0;  // first of the free records at the end
  TShape Shape;
  std::vector<TSegment> Segments;          // in record order
  std::vector<TLinkedFile> Linked;         // by folder and ordinal
  std::vector<uint32_t> LinkedBegin;       // per folder, into Linked
  std::vector<TLinkSlot> Slots;            // per folder from FirstLink, LinkSlots of them
  std::vector<TNameException> Exceptions;  // by folder and index
  std::vector<uint32_t> ExceptionBegin;    // per folder, into Exceptions
  std::vector<TExtent> MftExtents;         // of $MFT's data, in order
  std::vector<uint64_t> MftExtentRecords;  // first record of each extent
  TExtent MftBitmap, Boot, AttrDef, UpCase, Secure, LogFile, Mirror, Bitmap, RootIndex, UsnJournal, Txf;
  uint64_t TotalClusters = 0;
  TFigures Figures;

  TFileChoice Choice(uint32_t folder, uint32_t ordinal) const { return ChooseFile(Seed, Shape, folder, ordinal); }
  const TLinkedFile* FindLinked(uint32_t folder, uint32_t ordinal) const;
  // The file's name in its folder, and its further names in other folders, told apart from
  // the other names there.
  void FileName(uint32_t folder, uint32_t ordinal, const TFileChoice& choice, TName& out) const;
  void LinkName(uint32_t folder, uint32_t ordinal, const TFileChoice& choice, unsigned which, TName& out) const;
  // The name's number in its folder: subfolders first, then files, then names of links.
  uint32_t FileNameIndex(uint32_t folder, uint32_t ordinal) const { return Shape.Folders[folder].Subfolders + ordinal; }
  uint32_t LinkNameIndex(uint32_t target, uint32_t slot) const {
    return Shape.Folders[target].Subfolders + Shape.Folders[target].Files + slot;
  }
  uint16_t SequenceOf(uint64_t record) const;
  uint64_t SequenceRef(uint64_t record) const { return record | uint64_t(SequenceOf(record)) << 48; }
  uint64_t FolderRef(uint32_t folder) const { return SequenceRef(Shape.Folders[folder].Record); }
  // Creation time (FILETIME) of what segment s made; folders' records too.
  uint64_t TimeOfSegment(uint64_t segment) const;
  // The records of a folder segment: an extension record before or after its own, and a
  // deleted folder's record after them.
  bool FolderExtensionBefore(uint32_t folder) const;
  bool FolderDeletedAfter(uint32_t folder) const;
  uint64_t FolderIndexClusters(uint32_t folder) const;

  // Names made before a file's suffix is applied.
  void BaseFileName(uint32_t folder, uint32_t ordinal, const TFileChoice& choice, TName& out) const;
  void BaseLinkName(uint32_t folder, uint32_t ordinal, const TFileChoice& choice, unsigned which, TName& out) const;
  uint32_t SuffixOf(uint32_t folder, uint32_t index) const;
};

// Calls visit(ordinal, choice, firstRecord, firstLcn) for the files of a batch segment in
// record order: the records and clusters each file takes follow from its choice.
template <class TVisit>
void ForEachFile(const TPlan& plan, size_t segment, TVisit&& visit) {
  const TSegment& s = plan.Segments[segment];
  uint64_t record = s.FirstRecord, lcn = s.FirstLcn;
  for (uint32_t o = s.FirstFile; o < s.FirstFile + s.FileCount; ++o) {
    const TFileChoice c = plan.Choice(s.Folder, o);
    visit(o, c, record, lcn);
    record += c.Records();
    lcn += c.Clusters;
  }
}

// The record that holds a file's standard information and name.
inline uint64_t BaseRecordOf(const TFileChoice& c, uint64_t firstRecord) {
  return firstRecord + (c.AttrList == TAttrList::DataBefore);
}

// Plans a dump of exactly `records` records (at least 1,000), using `threads` threads.
TPlan MakePlan(uint64_t seed, uint64_t records, unsigned threads);

// The volume's life: records are made between these times (FILETIME).
constexpr uint64_t VolumeFormatted = 131'337'000'000'000'000ull;  // 2017-03-11
constexpr uint64_t VolumeLastWrite = 133'765'000'000'000'000ull;  // 2024-11-19

}  // namespace tarvelo::synthetic
