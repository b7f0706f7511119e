#pragma once
// One file or folder of the file table, and the decoder's working form of an MFT record.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace tarvelo {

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

// Kept compact (80 bytes): tables of tens of millions of entries are normal. The name lives in
// the table's name arena; run lists and attribute lists only exist on TMFT_RECORD.
struct TFileEntry {
  uint64_t RecordNumber = 0;  // 48 bits used
  uint64_t ParentRef = 0;     // low 48 bits: parent record number, high 16: its sequence number
  // A file's own size is also its "files directly inside" sum, and a folder's own size is always
  // 0: one word holds the size of a file and the direct files' size of a folder.
  uint64_t SizeOrDirectFilesSize = 0;
  double Modified = 0;  // UTC, days since 1899-12-30
  TFileEntry* Parent = nullptr;
  const char16_t* Name = nullptr;  // zero-terminated UTF-16, no path; null when unnamed
  uint64_t TotalSize = 0;
  uint32_t DirectFiles = 0;
  uint32_t DirectFolders = 0;
  uint32_t TotalFiles = 0;
  uint32_t TotalFolders = 0;
  uint32_t Attributes = 0;  // Windows file attribute bits
  uint16_t NameLength = 0;  // UTF-16 units of Name
  uint8_t Flags = 0;        // record header flags (FlagInUse, FlagDirectory) and the table's own
  uint8_t Deleted = 0;      // set by the views when the item vanished after the scan

  bool IsFolder() const { return Flags & FlagDirectory; }
  bool HasName() const { return NameLength != 0; }
  std::u16string_view NameView() const { return Name ? std::u16string_view(Name, NameLength) : std::u16string_view(); }
  // Logical size of the unnamed data stream; 0 for folders.
  uint64_t Size() const { return IsFolder() ? 0 : SizeOrDirectFilesSize; }
  void SetSize(uint64_t size) { SizeOrDirectFilesSize = size; }
  // Summed size of the files directly in a folder; a file's own size.
  uint64_t DirectFilesSize() const { return SizeOrDirectFilesSize; }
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
struct TMFT_RECORD : TFileEntry {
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
    static_cast<TFileEntry&>(*this) = other;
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
    static_cast<TFileEntry&>(*this) = TFileEntry{};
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

static_assert(sizeof(TFileEntry) == 80);

inline bool IsUserRecord(uint64_t recordNumber) { return recordNumber >= 24 || recordNumber == 5; }

}  // namespace tarvelo
