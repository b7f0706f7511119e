#pragma once
// The NTFS on-disk structures the engine reads: byte offsets of the fields inside each
// structure, attribute type codes and the reserved record numbers. The record decoder, the
// volume reader and the tests' record builder all take them from here.
#include <cstdint>

namespace tarvelo::ntfs {

// Reserved records of the MFT.
namespace records {
constexpr uint64_t Mft = 0;
constexpr uint64_t Root = 5;
constexpr uint64_t UpCase = 10;
constexpr uint64_t LastInFirstBatch = 15;  // records 0 to 15 lie in the MFT's first run
constexpr uint64_t FirstUser = 24;
}  // namespace records

// Boot sector (the first sector of the volume).
namespace boot {
constexpr uint32_t OemId = 0x03;              // 8 bytes, "NTFS    "
constexpr uint32_t BytesPerSector = 0x0B;     // u16
constexpr uint32_t SectorsPerCluster = 0x0D;  // u8: a count up to 0x80, else 2^(256 - value)
constexpr uint32_t TotalSectors = 0x28;       // u64
constexpr uint32_t MftCluster = 0x30;         // u64
constexpr uint32_t MftMirrorCluster = 0x38;   // u64
constexpr uint32_t ClustersPerRecord = 0x40;  // i8: a count when positive, else 2^-value bytes
constexpr uint32_t SerialNumber = 0x48;       // u64
constexpr uint32_t Size = 512;                // bytes read and parsed
}  // namespace boot

// File record header.
namespace record {
constexpr uint32_t Signature = 0;        // 4 bytes, "FILE"
constexpr uint32_t UsaOffset = 4;        // u16: update sequence array
constexpr uint32_t UsaCount = 6;         // u16: its entries, the sequence number included
constexpr uint32_t FirstAttribute = 20;  // u16
constexpr uint32_t Flags = 22;           // u16: 1 in use, 2 folder
constexpr uint32_t BaseRef = 32;         // u64: base record reference, 0 in a base record
constexpr uint32_t RecordNumber = 44;    // u32, as ntfs-3g and Windows write it
}  // namespace record

// Attribute header, common part.
namespace attr {
constexpr uint32_t Type = 0;         // u32
constexpr uint32_t Length = 4;       // u32
constexpr uint32_t NonResident = 8;  // u8
constexpr uint32_t NameLength = 9;   // u8, UTF-16 units
constexpr uint32_t NameOffset = 10;  // u16
constexpr uint32_t Flags = 12;       // u16
constexpr uint16_t FlagsCompressed = 0x00FF;
constexpr uint16_t FlagSparse = 0x8000;
}  // namespace attr

// Resident attribute header.
namespace resident {
constexpr uint32_t ValueLength = 16;  // u32
constexpr uint32_t ValueOffset = 20;  // u16
constexpr uint32_t HeaderSize = 24;
}  // namespace resident

// Non-resident attribute header.
namespace nonresident {
constexpr uint32_t LowestVcn = 16;      // u64
constexpr uint32_t HighestVcn = 24;     // u64
constexpr uint32_t RunsOffset = 32;     // u16: mapping pairs
constexpr uint32_t AllocatedSize = 40;  // u64
constexpr uint32_t DataSize = 48;       // u64
constexpr uint32_t ValidSize = 56;      // u64: initialised ("valid data") length
constexpr uint32_t HeaderSize = 64;
// u64, of compressed and sparse attributes only: the clusters actually allocated.
constexpr uint32_t CompressedSize = 64;
}  // namespace nonresident

// Attribute type codes.
namespace type {
constexpr uint32_t StandardInformation = 0x10;
constexpr uint32_t AttributeList = 0x20;
constexpr uint32_t FileName = 0x30;
constexpr uint32_t Data = 0x80;
constexpr uint32_t LoggedUtilityStream = 0x100;
constexpr uint32_t End = 0xFFFFFFFF;
}  // namespace type

// $STANDARD_INFORMATION value.
namespace stdinfo {
constexpr uint32_t Modified = 8;     // u64 FILETIME
constexpr uint32_t Attributes = 32;  // u32 Windows attribute bits
constexpr uint32_t Size = 72;        // the current layout (48 in the old one)
}  // namespace stdinfo

// $FILE_NAME value.
namespace filename {
constexpr uint32_t ParentRef = 0;              // u64
constexpr uint32_t Flags = 56;                 // u32
constexpr uint32_t NameLength = 64;            // u8, UTF-16 units
constexpr uint32_t Namespace = 65;             // u8
constexpr uint32_t Name = 66;                  // UTF-16
constexpr uint32_t IndexPresent = 0x10000000;  // in Flags: the name is a folder's
constexpr uint8_t NamespacePosix = 0, NamespaceWin32 = 1, NamespaceDos = 2, NamespaceWin32Dos = 3;
}  // namespace filename

// $ATTRIBUTE_LIST entry.
namespace attrlist {
constexpr uint32_t Type = 0;        // u32
constexpr uint32_t Length = 4;      // u16
constexpr uint32_t LowestVcn = 8;   // u64
constexpr uint32_t RecordRef = 16;  // u64
constexpr uint32_t EntrySize = 32;  // of an entry without a name
}  // namespace attrlist

}  // namespace tarvelo::ntfs
