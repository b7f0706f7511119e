#pragma once
// One file or folder of the file table, and the decoder's working form of an MFT record.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "EntryChunks.h"
#include "EntryName.h"

namespace tarvelo {

class TFileEntry;

constexpr uint64_t RecordNumberMask = 0x0000FFFFFFFFFFFFull;  // low 48 bits of a file reference
constexpr uint8_t FlagInUse = 0x01;
constexpr uint8_t FlagDirectory = 0x02;
constexpr uint8_t RecordHeaderFlags = 0x0F;  // the bits NTFS defines; the others are the table's
// The unnamed data lies inside the MFT record itself and takes no clusters of its own.
constexpr uint8_t FlagResidentData = 0x40;
// A folder whose contents could not be listed (a folder scan) or were not read (an import).
constexpr uint8_t FlagUnreadable = 0x80;
// A folder that a cancelled scan never reached: its contents are missing, not empty.
constexpr uint8_t FlagNotScanned = 0x20;
// Left out on purpose: a file without its size, a folder without its contents, counted in no
// total but their own item. An exclusion names it, or (folders) another file system lies
// there that the scan did not enter (those are in TFileTable::OtherFileSystems).
constexpr uint8_t FlagExcluded = 0x10;

// The figures that only folders have: what lies directly in them and anywhere below them.
struct TFolderTotals {
  uint64_t TotalSize = 0;
  // The entry's size word, moved here: a folder's direct files' size (a placeholder that never
  // became a folder keeps its own size here).
  uint64_t SizeWord = 0;
  uint32_t DirectFiles = 0;
  uint32_t DirectFolders = 0;
  uint32_t TotalFiles = 0;
  uint32_t TotalFolders = 0;
  // The total in the measure the entries' sizes are not in (see TFileTable::SizesOnDisk):
  // filled only for a table with both measures.
  uint64_t OtherTotalSize = 0;
};

// The plain form of an entry's fields, which sources fill and the table takes in (AddEntry,
// NewEntry); the decoder's record (TMFT_RECORD) is one too.
struct TEntryFields {
  uint64_t RecordNumber = 0;  // 48 bits used
  uint64_t ParentRef = 0;     // low 48 bits: parent record number, high 16: its sequence number
  // A file's own size; a folder's is 0.
  uint64_t SizeOrDirectFilesSize = 0;
  double Modified = 0;  // UTC, days since 1899-12-30
  TFileEntry* Parent = nullptr;
  const char16_t* Name = nullptr;  // UTF-16, no path; null when unnamed
  uint32_t Attributes = 0;         // Windows file attribute bits
  uint16_t NameLength = 0;         // UTF-16 units of Name
  uint8_t Flags = 0;               // record header flags (FlagInUse, FlagDirectory) and the table's own

  bool IsFolder() const { return Flags & FlagDirectory; }
  bool HasName() const { return NameLength != 0; }
  std::u16string_view NameView() const { return Name ? std::u16string_view(Name, NameLength) : std::u16string_view(); }
  uint64_t Size() const { return IsFolder() ? 0 : SizeOrDirectFilesSize; }
  void SetSize(uint64_t size) { SizeOrDirectFilesSize = size; }
};

// An entry of the file table, made by the table only (its name and totals live in the table's
// arenas). 40 bytes, tables of tens of millions of entries being normal:
//
//   offset size
//    0     8   Modified
//    8     8   size word: a file's own size, or, with totals, the folder's TFolderTotals
//   16     4   Parent, a 32-bit reference (TEntryRef)
//   20     4   name: low 32 bits of its 35-bit reference in the name blocks
//   24     4   record number, low 32 bits
//   28     2   record number, high 16 bits
//   30     2   name length in units
//   32     4   Attributes
//   36     1   Flags
//   37     1   Deleted, wide name, has totals, parent is itself, other link name, and the
//              name reference's high 3 bits
//   38     2   the parent reference's sequence number
//
// What is not here and why: a folder's totals and counts (TFolderTotals, one per folder,
// about one entry in two hundred); the parent reference's record number, which is the
// parent's own (its sequence number stays: a comparison of two scans matches folders by it).
// Parent and name are references through the process's directory of blocks (EntryChunks.h)
// rather than pointers: 32-bit parents are what bound a table to 2^32 entries.
//
// Columns kept out of the entry so that they cost nothing when off: the allocated size (size
// on disk) is an array beside the entry chunks, one value per entry slot of a chunk and
// allocated only when a source fills it (TEntryArena); a folder scan's hard-link identities
// are a map of the few files of several names (TFileTable::LinkIdentities).
class TFileEntry {
public:
  double Modified = 0;  // UTC, days since 1899-12-30

private:
  union {
    uint64_t OwnSize = 0;
    TFolderTotals* Totals;
  } Word;

public:
  TEntryRef Parent;

private:
  uint32_t NameLow = 0;
  uint32_t RecordLow = 0;
  uint16_t RecordHigh = 0;
  uint16_t Units = 0;

public:
  uint32_t Attributes = 0;  // Windows file attribute bits
  uint8_t Flags = 0;        // record header flags (FlagInUse, FlagDirectory) and the table's own
  uint8_t Deleted : 1 = 0;  // set by the views when the item vanished after the scan

private:
  uint8_t WideName : 1 = 0;
  uint8_t WithTotals : 1 = 0;
  uint8_t SelfParent : 1 = 0;

public:
  // Another name of a file counted at its first name already (hard links counted once).
  uint8_t OtherLinkName : 1 = 0;

private:
  uint8_t NameHigh : 3 = 0;
  uint16_t ParentSequence = 0;

  uint64_t NameRef() const { return NameLow | uint64_t(NameHigh) << 32; }

public:
  bool IsFolder() const { return Flags & FlagDirectory; }
  bool HasName() const { return Units != 0; }
  // A name was given, empty perhaps (a root named after an empty path).
  bool NameGiven() const { return NameRef() != 0; }
  uint16_t NameLength() const { return Units; }
  TNameView NameView() const {
    return Units ? TNameView(entry_chunks::NameAt(NameRef()), Units, WideName != 0) : TNameView("", 0, false);
  }

  uint64_t RecordNumber() const { return RecordLow | uint64_t(RecordHigh) << 32; }
  // 48 bits. A folder's number is its key in the table's Directories: only the table changes it.
  void SetRecordNumber(uint64_t n) {
    RecordLow = static_cast<uint32_t>(n);
    RecordHigh = static_cast<uint16_t>(n >> 32);
  }
  // The parent's record number (the entry's own for a root that names itself as its parent)
  // with the sequence number the source gave; 0 for any other entry without a parent.
  uint64_t ParentRef() const {
    const uint64_t sequence = uint64_t(ParentSequence) << 48;
    if (Parent) return Parent->RecordNumber() | sequence;
    return SelfParent ? RecordNumber() | sequence : 0;
  }
  // Remembers of a source's parent reference what ParentRef cannot find from Parent.
  void SetParentRef(uint64_t ref) {
    SelfParent = ref != 0 && (ref & RecordNumberMask) == RecordNumber();
    ParentSequence = static_cast<uint16_t>(ref >> 48);
  }

  // Logical size of the unnamed data stream; 0 for folders.
  uint64_t Size() const { return IsFolder() ? 0 : SizeWord(); }
  void SetSize(uint64_t size) { SizeWordRef() = size; }
  // Summed size of the files directly in a folder; a file's own size.
  uint64_t DirectFilesSize() const { return SizeWord(); }

  // The totals rule's figures; for a file its own size and no counts.
  bool HasTotals() const { return WithTotals; }
  uint64_t TotalSize() const { return WithTotals ? Word.Totals->TotalSize : Size(); }
  uint32_t DirectFiles() const { return WithTotals ? Word.Totals->DirectFiles : 0; }
  uint32_t DirectFolders() const { return WithTotals ? Word.Totals->DirectFolders : 0; }
  uint32_t TotalFiles() const { return WithTotals ? Word.Totals->TotalFiles : 0; }
  uint32_t TotalFolders() const { return WithTotals ? Word.Totals->TotalFolders : 0; }
  // Only for an entry with totals (folders, placeholders, any entry that is a parent).
  TFolderTotals& Totals() const { return *Word.Totals; }
  // Gives the entry `totals` to hold its figures; its size word moves there.
  void AttachTotals(TFolderTotals* totals) {
    totals->SizeWord = SizeWord();
    Word.Totals = totals;
    WithTotals = 1;
  }

private:
  friend class TFileTable;
  uint64_t SizeWord() const { return WithTotals ? Word.Totals->SizeWord : Word.OwnSize; }
  uint64_t& SizeWordRef() { return WithTotals ? Word.Totals->SizeWord : Word.OwnSize; }
};

struct TDataRun {
  uint64_t Length = 0;  // clusters
  int64_t Offset = 0;   // start cluster if !Relative, else difference to the previous run's start
  uint8_t Relative = 0;
};

struct TAttrListEntry {
  uint32_t TypeCode = 0;
  uint64_t RecordRef = 0;  // only the low 48 bits are used
};

// A decoded record: the entry's fields plus what only the decoder and the merge need. The name
// is held in a fixed buffer so that decoding allocates nothing.
struct TMFT_RECORD : TEntryFields {
  static constexpr int MaxName = 255;

  uint64_t BaseRef = 0;           // base record reference from the header; 0 for a base record
  uint64_t ValidDataLength = 0;   // of non-resident unnamed data, when runs were decoded
  uint64_t AllocatedSize = 0;     // of non-resident unnamed data, when runs were decoded
  bool NameIsDirectory = false;   // the chosen file name marks a folder (its index is present)
  bool HasAttributeList = false;  // attributes, names among them, may lie in extension records
  char16_t NameBuffer[MaxName + 1] = {};
  std::vector<TDataRun> Runs;            // only decoded on request
  std::vector<TAttrListEntry> AttrList;  // only decoded on request

  TMFT_RECORD() = default;
  TMFT_RECORD(const TMFT_RECORD& other) { *this = other; }
  TMFT_RECORD& operator=(const TMFT_RECORD& other) {
    if (this == &other) return *this;
    static_cast<TEntryFields&>(*this) = other;
    BaseRef = other.BaseRef;
    ValidDataLength = other.ValidDataLength;
    AllocatedSize = other.AllocatedSize;
    NameIsDirectory = other.NameIsDirectory;
    HasAttributeList = other.HasAttributeList;
    Runs = other.Runs;
    AttrList = other.AttrList;
    SetName(other.Name, other.NameLength);
    return *this;
  }

  void SetName(const char16_t* name, uint16_t length) {
    if (!name || length == 0) {
      Name = nullptr;
      NameLength = 0;
      NameBuffer[0] = 0;
      return;
    }
    if (length > MaxName) length = MaxName;
    if (name != NameBuffer) std::memmove(NameBuffer, name, length * sizeof(char16_t));
    NameBuffer[length] = 0;
    Name = NameBuffer;
    NameLength = length;
  }

  // Everything to zero, keeping the vectors' storage for the next record.
  void Reset() {
    static_cast<TEntryFields&>(*this) = TEntryFields{};
    BaseRef = 0;
    ValidDataLength = 0;
    AllocatedSize = 0;
    NameIsDirectory = false;
    HasAttributeList = false;
    NameBuffer[0] = 0;
    Runs.clear();
    AttrList.clear();
  }
};

static_assert(sizeof(TFileEntry) == entry_chunks::EntryBytes && alignof(TFileEntry) <= 8);

inline bool IsUserRecord(uint64_t recordNumber) { return recordNumber >= 24 || recordNumber == 5; }

}  // namespace tarvelo
