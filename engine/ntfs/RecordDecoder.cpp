/*
 * Turns a raw MFT record into a TMFT_RECORD: checks the signature, applies the fixups in place,
 * then walks the attributes, whose decoders all fill the same entry. When a record has names in
 * several folders, the entry keeps the one of the folder accepted last, and the earlier ones move
 * to a TExtraNames that the data attribute then brings up to date. Reads are checked against the
 * record's size, and a decoder that misses a field it needs returns false, which drops the whole
 * record. The other public functions run single steps on bytes the caller already holds.
 */
#include "RecordDecoder.h"

#include <cstring>

#include "CheckedBytes.h"
#include "DateTime.h"
#include "NtfsLayout.h"

namespace tarvelo {

namespace {

// Mapping pairs: header byte, length field, signed offset field relative to the previous run.
bool DecodeRuns(const TBytes& rec, uint64_t start, std::vector<TDataRun>& runs) {
  // The first pass only counts, so that the list is reserved once and a truncated run list fails
  // before anything is appended.
  for (int pass = 0; pass < 2; ++pass) {
    size_t count = 0;
    for (uint64_t pos = start; pos < rec.Size();) {
      uint8_t header;
      if (!rec.Get(pos, header)) return false;
      const unsigned lengthSize = header & 0x0F, offsetSize = header >> 4;
      // The zero byte that closes the list ends the loop here, as does any size above 8, which
      // would not fit the 64-bit fields; the runs before it count.
      if (lengthSize == 0 || offsetSize == 0 || lengthSize > 8 || offsetSize > 8) break;
      const uint8_t* field = rec.At(pos + 1, lengthSize + offsetSize);
      if (!field) return false;
      uint64_t length = 0, offset = 0;
      std::memcpy(&length, field, lengthSize);
      std::memcpy(&offset, field + lengthSize, offsetSize);
      // The offset is signed and as short as its value allows, so its top bit is extended: the
      // single byte 0xF0 becomes -16. A full 8-byte offset needs no extension, and shifting by 64
      // would be undefined.
      if (offsetSize < 8 && (field[lengthSize + offsetSize - 1] & 0x80)) offset |= ~0ull << (8 * offsetSize);
      // The offset stays relative to the run before; adding the offsets up is left to the user of
      // the list. The last field is 0 for the first run of this call and 1 for those after it.
      if (pass == 1) runs.push_back({length, static_cast<int64_t>(offset), uint8_t(count == 0 ? 0 : 1)});
      ++count;
      // Header 0x21, for example, means one length byte and two offset bytes, so the next header
      // lies 4 bytes on.
      pos += 1 + lengthSize + offsetSize;
    }
    if (count == 0) return true;
    if (pass == 0) runs.reserve(runs.size() + count);
  }
  return true;
}

// Appends the type and the record reference of each entry, counting first as DecodeRuns does. The
// reference keeps its sequence number, so mask it before using it as a record number.
bool DecodeAttrList(const TBytes& rec, uint64_t start, uint64_t length, std::vector<TAttrListEntry>& list) {
  for (int pass = 0; pass < 2; ++pass) {
    size_t count = 0;
    for (uint64_t pos = start; pos < start + length;) {
      uint32_t type;
      uint16_t entryLength;
      if (!rec.Get(pos + ntfs::attrlist::Type, type) || !rec.Get(pos + ntfs::attrlist::Length, entryLength))
        return false;
      // An entry of length 0 would keep the loop on the spot for good.
      if (type == ntfs::type::End || entryLength == 0) break;
      uint64_t ref;
      if (!rec.Get(pos + ntfs::attrlist::RecordRef, ref)) return false;
      if (pass == 1) list.push_back({type, ref});
      ++count;
      pos += entryLength;
    }
    if (pass == 0) list.reserve(list.size() + count);
  }
  return true;
}

// A resident value: its offset from the record start.
bool ResidentValue(const TBytes& rec, uint64_t attr, uint64_t& value) {
  uint16_t valueOffset;
  if (!rec.Get(attr + ntfs::resident::ValueOffset, valueOffset)) return false;
  value = attr + valueOffset;
  return true;
}

// Takes one name into the entry. With names A in folder 30, B in folder 40 and C in folder 30, A
// is moved to extra when B arrives, and C is dropped because extra already holds folder 30: the
// entry ends as B, with A in extra.
bool DecodeFileName(const TBytes& rec, uint64_t attr, TMFT_RECORD& entry, TExtraNames& extra) {
  uint64_t value, parentRef;
  uint8_t nameLength, nameSpace;
  if (!ResidentValue(rec, attr, value) || !rec.Get(value + ntfs::filename::ParentRef, parentRef) ||
      !rec.Get(value + ntfs::filename::NameLength, nameLength) ||
      !rec.Get(value + ntfs::filename::Namespace, nameSpace))
    return false;
  // The short DOS name is only an alias of a long name that has an attribute of its own.
  if (nameSpace == ntfs::filename::NamespaceDos) return true;
  const uint64_t newParent = parentRef & RecordNumberMask;
  const uint64_t oldParent = entry.ParentRef & RecordNumberMask;
  // A ParentRef of 0 means that no name was taken yet. The sequence numbers are masked off, so
  // only the folder's record number decides.
  if (entry.ParentRef != 0 && newParent != oldParent && newParent != 0) {
    // A name in another folder. The first name of each folder wins, so a folder that already
    // holds one of this record's names keeps it.
    if (extra.HasParent(newParent)) return true;
    extra.Add(entry);
    // Emptying the name lets the block below take the new one. For a second name in the same
    // folder the length is still set, so the first name stays.
    entry.SetName(nullptr, 0);
  }
  if (entry.NameLength == 0) {
    const uint8_t* name = rec.At(value + ntfs::filename::Name, 2ull * nameLength);
    if (!name) return false;
    std::memcpy(entry.NameBuffer, name, 2ull * nameLength);
    entry.SetName(entry.NameBuffer, nameLength);
    uint32_t nameFlags = 0;
    // The result needs no check: the flags lie before the name length, which was read above.
    rec.Get(value + ntfs::filename::Flags, nameFlags);
    entry.NameIsDirectory = nameFlags & ntfs::filename::IndexPresent;
  }
  entry.ParentRef = parentRef;
  return true;
}

// What the unnamed data takes on the volume, from the extent that starts it: the clusters held
// by a compressed or sparse attribute, else all it has allocated. Other extents, and fields
// that lie outside the record, give 0: the figure is no reason to drop the record.
uint64_t ReadAllocatedSize(const TBytes& rec, uint64_t attr) {
  uint64_t lowestVcn, allocated;
  uint16_t flags;
  if (!rec.Get(attr + ntfs::nonresident::LowestVcn, lowestVcn) || !rec.Get(attr + ntfs::attr::Flags, flags) ||
      lowestVcn != 0)
    return 0;
  // Sparse data (0x8000) reads the field at 64, while a flag outside both masks, such as 0x4000,
  // leaves it at 40.
  const bool packed = flags & (ntfs::attr::FlagsCompressed | ntfs::attr::FlagSparse);
  const uint32_t field = packed ? ntfs::nonresident::CompressedSize : ntfs::nonresident::AllocatedSize;
  return rec.Get(attr + field, allocated) ? allocated : 0;
}

// Sets size and allocation from the unnamed data; runs and valid length are read only on request,
// and only into the entry.
bool DecodeData(const TBytes& rec, uint64_t attr, uint8_t nonResident, bool decodeRuns, TMFT_RECORD& entry,
                TExtraNames& extra) {
  if (nonResident) {
    uint64_t dataSize;
    uint16_t runsOffset;
    if (!rec.Get(attr + ntfs::nonresident::DataSize, dataSize) ||
        !rec.Get(attr + ntfs::nonresident::RunsOffset, runsOffset))
      return false;
    entry.SetSize(dataSize & RecordNumberMask);
    entry.Flags &= ~FlagResidentData;
    entry.AllocatedSize = ReadAllocatedSize(rec, attr);
    if (decodeRuns) {
      if (!rec.Get(attr + ntfs::nonresident::ValidSize, entry.ValidDataLength)) return false;
      if (!DecodeRuns(rec, attr + runsOffset, entry.Runs)) return false;
    }
  } else {
    uint32_t valueLength;
    if (!rec.Get(attr + ntfs::resident::ValueLength, valueLength)) return false;
    entry.SetSize(valueLength);
    entry.Flags |= FlagResidentData;
    entry.AllocatedSize = 0;
  }
  // Attributes lie in ascending type order, names (0x30) before data (0x80), so names already
  // moved to extra were copied without the size and get it here.
  for (size_t i = 0; i < extra.Size(); ++i) {
    extra[i].SetSize(entry.Size());
    extra[i].AllocatedSize = entry.AllocatedSize;
    extra[i].Flags = (extra[i].Flags & ~FlagResidentData) | (entry.Flags & FlagResidentData);
    extra[i].Modified = entry.Modified;
  }
  return true;
}

// Returns false only when a needed field is out of reach; attributes that are not wanted return
// true, so the walk goes on.
bool DecodeAttribute(const TBytes& rec, uint64_t attr, uint32_t type, bool decodeRuns, bool decodeAttrList,
                     TMFT_RECORD& entry, TExtraNames& extra) {
  uint8_t nonResident, nameLength;
  if (!rec.Get(attr + ntfs::attr::NonResident, nonResident) || !rec.Get(attr + ntfs::attr::NameLength, nameLength))
    return false;
  switch (type) {
    case ntfs::type::Data:
      if (nameLength != 0) return true;  // alternate data streams count nowhere
      return DecodeData(rec, attr, nonResident, decodeRuns, entry, extra);
    case ntfs::type::StandardInformation: {
      if (nonResident) return true;
      uint64_t value, modified;
      uint32_t attributes;
      if (!ResidentValue(rec, attr, value) || !rec.Get(value + ntfs::stdinfo::Modified, modified) ||
          !rec.Get(value + ntfs::stdinfo::Attributes, attributes))
        return false;
      entry.Modified = FileTimeToDateTime(modified);
      entry.Attributes = attributes;
      return true;
    }
    case ntfs::type::FileName:
      if (nonResident) return true;
      return DecodeFileName(rec, attr, entry, extra);
    case ntfs::type::AttributeList: {
      // Set even when the list itself is not decoded: it tells users of the entry, such as
      // ClusterSizeFromRuns, that the runs here may be incomplete.
      entry.HasAttributeList = true;
      // Read in the resident layout: a non-resident list reads as length 0 there.
      uint32_t valueLength;
      uint16_t valueOffset;
      if (!rec.Get(attr + ntfs::resident::ValueLength, valueLength) ||
          !rec.Get(attr + ntfs::resident::ValueOffset, valueOffset))
        return false;
      // In a non-resident header offset 16 holds the low half of LowestVcn, which is 0 in the
      // first extent.
      if (valueLength != 0 && decodeAttrList)
        return DecodeAttrList(rec, attr + valueOffset, valueLength, entry.AttrList);
      return true;
    }
    default: return true;
  }
}

}  // namespace

// Puts back the last two bytes of each sector, which the update sequence array holds. Entry 0 is
// the sequence number itself, so i starts at 1: with 512-byte sectors entry 1 goes to bytes 510
// and 511, entry 2 to 1022 and 1023.
bool ApplyUpdateSequence(uint8_t* raw, size_t size, uint32_t sectorSize) {
  const TBytes rec(raw, size);
  uint16_t usaOffset, usaCount;
  if (!rec.Get(ntfs::record::UsaOffset, usaOffset) || !rec.Get(ntfs::record::UsaCount, usaCount)) return false;
  for (uint32_t i = 1; i < usaCount; ++i) {
    const uint64_t target = uint64_t(i) * sectorSize;
    // A target below 2, as a sector size of 0 gives, would make target - 2 wrap around.
    if (target < 2 || target > size) break;  // no sector beyond the record is patched
    const uint64_t source = usaOffset + 2ull * i;
    if (source + 2 > size) return false;
    std::memcpy(raw + target - 2, raw + source, 2);
  }
  return true;
}

// Returns the offset of the first unnamed attribute of the wanted type, or 0 for none, as the
// record's header lies there. The fixups must have been applied before.
uint64_t FindAttribute(const uint8_t* raw, size_t size, uint32_t wanted) {
  const TBytes rec(raw, size);
  uint16_t first;
  if (!rec.Get(ntfs::record::FirstAttribute, first)) return 0;
  for (uint64_t pos = first;;) {
    uint32_t type, length;
    uint8_t nameLength;
    if (!rec.Get(pos + ntfs::attr::Type, type) || type == ntfs::type::End ||
        !rec.Get(pos + ntfs::attr::Length, length) || length == 0 || pos + length >= size ||
        !rec.Get(pos + ntfs::attr::NameLength, nameLength))
      return 0;
    if (type == wanted && nameLength == 0) return pos;
    pos += length;
  }
}

// The attribute is the offset of a non-resident attribute's header, as FindAttribute gives it;
// test for 0 first. Runs are appended to those already in the list.
bool DecodeAttributeRuns(const uint8_t* raw, size_t size, uint64_t attribute, std::vector<TDataRun>& runs) {
  const TBytes rec(raw, size);
  uint16_t runsOffset;
  return rec.Get(attribute + ntfs::nonresident::RunsOffset, runsOffset) &&
         DecodeRuns(rec, attribute + runsOffset, runs);
}

// For a list value held outside its record: it starts at offset 0 and fills the whole buffer.
bool DecodeAttributeListValue(const uint8_t* data, size_t size, std::vector<TAttrListEntry>& list) {
  return DecodeAttrList(TBytes(data, size), 0, size, list);
}

// Only the first Count items belong to the current record; those after them are kept for reuse.
bool TExtraNames::HasParent(uint64_t parent) const {
  for (size_t i = 0; i < Count; ++i)
    if ((Items[i].ParentRef & RecordNumberMask) == parent) return true;
  return false;
}

// Runs and attribute list stay with the entry alone; the copy is just a further name.
void TExtraNames::Add(const TMFT_RECORD& copy) {
  if (Count == Items.size()) Items.emplace_back();
  TMFT_RECORD& item = Items[Count++];
  item = copy;
  item.Runs.clear();
  item.AttrList.clear();
}

// Clears entry and extra first, so both can be reused from record to record. After false they may
// be partly filled and must not be used.
bool DecodeRecord(const TDecodeContext& context, uint8_t* raw, size_t size, uint64_t recordNumber, TMFT_RECORD& entry,
                  bool decodeRuns, bool decodeAttrList, TExtraNames& extra) {
  extra.Clear();
  entry.Reset();
  if (context.RecordSize < size) size = context.RecordSize;
  const TBytes rec(raw, size);
  if (size < 4 || std::memcmp(raw + ntfs::record::Signature, "FILE", 4) != 0) return false;

  // This has to come before the attributes are read, as a field may span a sector's end. In
  // single-record mode the source has applied the fixups already.
  if (!context.SingleRecordMode && !ApplyUpdateSequence(raw, size, context.SectorSize)) return false;

  uint16_t firstAttribute, flags;
  uint64_t baseRef;
  if (!rec.Get(ntfs::record::FirstAttribute, firstAttribute) || !rec.Get(ntfs::record::Flags, flags) ||
      !rec.Get(ntfs::record::BaseRef, baseRef))
    return false;
  entry.RecordNumber = recordNumber;
  entry.BaseRef = baseRef;
  entry.Flags = static_cast<uint8_t>(flags & RecordHeaderFlags);
  if (!(flags & FlagInUse)) return false;

  for (uint64_t pos = firstAttribute;;) {
    // The end marker may sit in the record's last bytes, where the rest of a header would lie
    // beyond the record: test it before reading further.
    uint32_t type, length;
    if (!rec.Get(pos + ntfs::attr::Type, type)) return false;
    if (type == ntfs::type::End) break;
    if (!rec.Get(pos + ntfs::attr::Length, length)) return false;
    // An attribute that reaches the record's end leaves no room for an end marker. The walk stops
    // there, but what was decoded so far is kept and the record counts as valid. The sum is
    // 64-bit, so a huge length cannot wrap.
    if (pos + length >= size || length == 0) break;
    if (!DecodeAttribute(rec, pos, type, decodeRuns, decodeAttrList, entry, extra)) return false;
    pos += length;
  }
  return true;
}

}  // namespace tarvelo
