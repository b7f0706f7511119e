#pragma once
// The values of the attributes every record kind shares: standard information, file names,
// attribute list entries, empty folder indexes, times.
#include <cstdint>

#include "Name.h"
#include "RecordWriter.h"

namespace tarvelo::synthetic {

namespace attr {
constexpr uint32_t StandardInformation = 0x10, AttributeList = 0x20, FileName = 0x30, ObjectId = 0x40,
                   SecurityDescriptor = 0x50, VolumeName = 0x60, VolumeInformation = 0x70, Data = 0x80,
                   IndexRoot = 0x90, IndexAllocation = 0xA0, Bitmap = 0xB0, ReparsePoint = 0xC0;
}

namespace flags {
constexpr uint16_t InUse = 0x0001, Folder = 0x0002, ViewIndex = 0x0008;
constexpr uint32_t NameOfFolder = 0x10000000;
}  // namespace flags

struct TTimes {
  uint64_t Created = 0, Modified = 0, Changed = 0, Accessed = 0;
};

// A file's times: made around its batch's time, some modified before (copied from elsewhere).
TTimes FileTimes(uint64_t hash, uint64_t madeAround);
TTimes FolderTimes(uint64_t hash, uint64_t madeAround);
TTimes SameTimes(uint64_t t);

constexpr uint32_t StandardInformationSize = 72;
void StandardInformation(TRecordWriter& w, const TTimes& t, uint32_t attributes, uint32_t securityId, uint64_t usn);

// $FILE_NAME value size for a name of `length` units.
constexpr uint32_t FileNameValueSize(unsigned length) { return 66 + 2 * length; }
inline size_t FileNameSize(unsigned length) { return TRecordWriter::ResidentSize(FileNameValueSize(length), 0); }
void FileName(TRecordWriter& w, uint64_t parentRef, const TTimes& t, uint64_t allocated, uint64_t size,
              uint32_t nameFlags, uint8_t nameSpace, const TName& name);

// Attribute list entries, written into the value that TRecordWriter::Resident returned.
constexpr uint32_t AttrListEntrySize(uint8_t nameLength) { return (26 + 2 * nameLength + 7) & ~7u; }
uint8_t* AttrListEntry(uint8_t* at, uint32_t type, uint64_t recordRef, uint16_t attributeId,
                       const char16_t* name = nullptr, uint8_t nameLength = 0);

// An index root whose entries live in index blocks (large) or that holds none (small), keyed
// by file name or, for the system's view indexes, by other collations.
constexpr uint32_t IndexRootValueSize(bool large) { return 32 + (large ? 24 : 16); }
void IndexRoot(TRecordWriter& w, const char16_t* name, uint8_t nameLength, bool large, uint32_t indexedType = 0x30,
               uint32_t collation = 1);

constexpr char16_t I30[] = u"$I30";

}  // namespace tarvelo::synthetic
