/*
 * Walks the attributes of a raw file record and gathers times, flags, names, size and, on request,
 * data runs and the attribute list. DecodeRecord first undoes the sector fixups, then hands each
 * attribute to DecodeAttribute, which picks the decoder by type. The result relies on NTFS storing
 * attributes in ascending type order: names are known before the unnamed data attribute brings the
 * size. FindAttribute and DecodeAttributeRuns apply no fixups, so they need a record that is
 * already corrected.
 */
#include "RecordDecoder.h"

#include <cstring>

#include "DateTime.h"

namespace tarvelo {

namespace {

constexpr uint32_t AttrStandardInformation = 0x10;
constexpr uint32_t AttrAttributeList = 0x20;
constexpr uint32_t AttrFileName = 0x30;
constexpr uint32_t AttrData = 0x80;
constexpr uint32_t AttrEnd = 0xFFFFFFFF;
constexpr uint8_t NamespaceDos = 2;
constexpr uint32_t FileNameIndexPresent = 0x10000000;  // in a file name's flags: a folder

// Little-endian reads that refuse to leave the record.
class TBytes {
 public:
  TBytes(const uint8_t* data, size_t size) : Data(data), Limit(size) {}
  size_t Size() const { return Limit; }
  template <class T>
  bool Get(uint64_t offset, T& value) const {
    // Subtracting from Limit, instead of adding to offset, keeps a huge offset from wrapping
    // round.
    if (offset > Limit || Limit - offset < sizeof(T)) return false;
    std::memcpy(&value, Data + offset, sizeof(T));
    return true;
  }
  const uint8_t* At(uint64_t offset, uint64_t length) const {
    if (offset > Limit || Limit - offset < length) return nullptr;
    return Data + offset;
  }

 private:
  const uint8_t* Data;
  size_t Limit;
};

// Mapping pairs: header byte, length field, signed offset field relative to the previous run.
bool DecodeRuns(const TBytes& rec, uint64_t start, std::vector<TDataRun>& runs) {
  // Pass 0 counts and pass 1 appends, so the vector grows once and a list that runs out of the
  // record fails before runs is touched.
  for (int pass = 0; pass < 2; ++pass) {
    size_t count = 0;
    for (uint64_t pos = start; pos < rec.Size();) {
      uint8_t header;
      if (!rec.Get(pos, header)) return false;
      const unsigned lengthSize = header & 0x0F, offsetSize = header >> 4;
      if (lengthSize == 0 || offsetSize == 0 || lengthSize > 8 || offsetSize > 8) break;
      const uint8_t* field = rec.At(pos + 1, lengthSize + offsetSize);
      if (!field) return false;
      uint64_t length = 0, offset = 0;
      std::memcpy(&length, field, lengthSize);
      std::memcpy(&offset, field + lengthSize, offsetSize);
      // The offset is signed, so its top bit is extended. Bytes 21 08 F0 FF announce one length
      // byte and two offset bytes: length 8 and offset 0xFFF0, which becomes -16. Eight bytes need
      // no extension, and a shift by 64 would be undefined.
      if (offsetSize < 8 && (field[lengthSize + offsetSize - 1] & 0x80))
        offset |= ~0ull << (8 * offsetSize);
      // The count restarts with each call, so when a further list is appended to filled runs, its
      // first run is again marked 0, as an absolute cluster.
      if (pass == 1)
        runs.push_back({length, static_cast<int64_t>(offset), uint8_t(count == 0 ? 0 : 1)});
      ++count;
      pos += 1 + lengthSize + offsetSize;
    }
    if (count == 0) return true;
    if (pass == 0) runs.reserve(runs.size() + count);
  }
  return true;
}

bool DecodeAttrList(const TBytes& rec, uint64_t start, uint64_t length,
                    std::vector<TAttrListEntry>& list) {
  for (int pass = 0; pass < 2; ++pass) {
    size_t count = 0;
    for (uint64_t pos = start; pos < start + length;) {
      uint32_t type;
      uint16_t entryLength;
      if (!rec.Get(pos, type) || !rec.Get(pos + 4, entryLength)) return false;
      // A zero length would never advance pos, so it ends the list like the end marker does;
      // zero-filled bytes therefore read as the end.
      if (type == AttrEnd || entryLength == 0) break;
      uint64_t ref;
      if (!rec.Get(pos + 16, ref)) return false;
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
  if (!rec.Get(attr + 20, valueOffset)) return false;
  value = attr + valueOffset;
  return true;
}

bool DecodeFileName(const TBytes& rec, uint64_t attr, TMFT_RECORD& entry, TExtraNames& extra) {
  uint64_t value, parentRef;
  uint8_t nameLength, nameSpace;
  if (!ResidentValue(rec, attr, value) || !rec.Get(value, parentRef) ||
      !rec.Get(value + 64, nameLength) || !rec.Get(value + 65, nameSpace))
    return false;
  // A pure DOS name is the short alias of a long name that has an attribute of its own. Taking it
  // could hide the long one, since the first name of a folder wins.
  if (nameSpace == NamespaceDos) return true;
  const uint64_t newParent = parentRef & RecordNumberMask;
  const uint64_t oldParent = entry.ParentRef & RecordNumberMask;
  if (entry.ParentRef != 0 && newParent != oldParent && newParent != 0) {
    // A name in another folder. The first name of each folder wins, so a folder that already
    // holds one of this record's names keeps it.
    if (extra.HasParent(newParent)) return true;
    // The entry moves on to the new folder and its old state becomes the extra. For names in
    // folders 30, 40 and 30 again, the entry first holds 30; then 30 is copied to extra and the
    // entry holds 40; the third name finds 30 through HasParent and changes nothing.
    extra.Add(entry);
    entry.SetName(nullptr, 0);
  }
  if (entry.NameLength == 0) {
    const uint8_t* name = rec.At(value + 66, 2ull * nameLength);
    if (!name) return false;
    std::memcpy(entry.NameBuffer, name, 2ull * nameLength);
    entry.SetName(entry.NameBuffer, nameLength);
    uint32_t nameFlags = 0;
    rec.Get(value + 56, nameFlags);
    entry.NameIsDirectory = nameFlags & FileNameIndexPresent;
  }
  entry.ParentRef = parentRef;
  return true;
}

bool DecodeData(const TBytes& rec, uint64_t attr, uint8_t nonResident, bool decodeRuns,
                TMFT_RECORD& entry, TExtraNames& extra) {
  if (nonResident) {
    uint64_t dataSize;
    uint16_t runsOffset;
    if (!rec.Get(attr + 48, dataSize) || !rec.Get(attr + 32, runsOffset)) return false;
    entry.SetSize(dataSize & RecordNumberMask);
    if (decodeRuns) {
      if (!rec.Get(attr + 56, entry.ValidDataLength)) return false;
      if (!DecodeRuns(rec, attr + runsOffset, entry.Runs)) return false;
    }
  } else {
    uint32_t valueLength;
    if (!rec.Get(attr + 16, valueLength)) return false;
    entry.SetSize(valueLength);
  }
  // The copies were made while the names were read, before the size was known, so they are brought
  // up to date here.
  for (size_t i = 0; i < extra.Size(); ++i) {
    extra[i].SetSize(entry.Size());
    extra[i].Modified = entry.Modified;
  }
  return true;
}

bool DecodeAttribute(const TBytes& rec, uint64_t attr, uint32_t type, bool decodeRuns,
                     bool decodeAttrList, TMFT_RECORD& entry, TExtraNames& extra) {
  uint8_t nonResident, nameLength;
  if (!rec.Get(attr + 8, nonResident) || !rec.Get(attr + 9, nameLength)) return false;
  switch (type) {
    case AttrData:
      if (nameLength != 0) return true;  // alternate data streams count nowhere
      return DecodeData(rec, attr, nonResident, decodeRuns, entry, extra);
    case AttrStandardInformation: {
      if (nonResident) return true;
      uint64_t value, modified;
      uint32_t attributes;
      if (!ResidentValue(rec, attr, value) || !rec.Get(value + 8, modified) ||
          !rec.Get(value + 32, attributes))
        return false;
      entry.Modified = FileTimeToDateTime(modified);
      entry.Attributes = attributes;
      return true;
    }
    case AttrFileName:
      if (nonResident) return true;
      return DecodeFileName(rec, attr, entry, extra);
    case AttrAttributeList: {
      entry.HasAttributeList = true;
      // Read in the resident layout: a non-resident list reads as length 0 there.
      uint32_t valueLength;
      uint16_t valueOffset;
      if (!rec.Get(attr + 16, valueLength) || !rec.Get(attr + 20, valueOffset)) return false;
      if (valueLength != 0 && decodeAttrList)
        return DecodeAttrList(rec, attr + valueOffset, valueLength, entry.AttrList);
      return true;
    }
    default:
      return true;
  }
}

}  // namespace

// On disk the last two bytes of each sector are replaced by a check value, and the originals are
// kept in an array behind it. Element 0 is the check value itself, hence the start at 1. With
// 512-byte sectors and a count of 3, elements 1 and 2 go to bytes 510 and 1022. A failure may
// leave raw partly patched.
bool ApplyUpdateSequence(uint8_t* raw, size_t size, uint32_t sectorSize) {
  const TBytes rec(raw, size);
  uint16_t usaOffset, usaCount;
  if (!rec.Get(4, usaOffset) || !rec.Get(6, usaCount)) return false;
  for (uint32_t i = 1; i < usaCount; ++i) {
    const uint64_t target = uint64_t(i) * sectorSize;
    if (target < 2 || target > size) break;  // no sector beyond the record is patched
    const uint64_t source = usaOffset + 2ull * i;
    if (source + 2 > size) return false;
    std::memcpy(raw + target - 2, raw + source, 2);
  }
  return true;
}

// Gives the offset of the first unnamed attribute of the wanted type. The result 0 means none was
// found, which includes a walk cut short by a bad length.
uint64_t FindAttribute(const uint8_t* raw, size_t size, uint32_t wanted) {
  const TBytes rec(raw, size);
  uint16_t first;
  if (!rec.Get(20, first)) return 0;
  for (uint64_t pos = first;;) {
    uint32_t type, length;
    uint8_t nameLength;
    if (!rec.Get(pos, type) || type == AttrEnd || !rec.Get(pos + 4, length) || length == 0 ||
        pos + length >= size || !rec.Get(pos + 9, nameLength))
      return 0;
    if (type == wanted && nameLength == 0) return pos;
    pos += length;
  }
}

bool DecodeAttributeRuns(const uint8_t* raw, size_t size, uint64_t attribute,
                         std::vector<TDataRun>& runs) {
  const TBytes rec(raw, size);
  uint16_t runsOffset;
  return rec.Get(attribute + 32, runsOffset) && DecodeRuns(rec, attribute + runsOffset, runs);
}

bool DecodeAttributeListValue(const uint8_t* data, size_t size, std::vector<TAttrListEntry>& list) {
  return DecodeAttrList(TBytes(data, size), 0, size, list);
}

bool TExtraNames::HasParent(uint64_t parent) const {
  for (size_t i = 0; i < Count; ++i)
    if ((Items[i].ParentRef & RecordNumberMask) == parent) return true;
  return false;
}

// Clear only resets Count, so slots and their buffers are reused. The argument must not be one of
// this list's own items, because emplace_back may move them.
void TExtraNames::Add(const TMFT_RECORD& copy) {
  if (Count == Items.size()) Items.emplace_back();
  TMFT_RECORD& item = Items[Count++];
  item = copy;
  item.Runs.clear();
  item.AttrList.clear();
}

bool DecodeRecord(const TDecodeContext& context, uint8_t* raw, size_t size, uint64_t recordNumber,
                  TMFT_RECORD& entry, bool decodeRuns, bool decodeAttrList, TExtraNames& extra) {
  extra.Clear();
  entry.Reset();
  if (context.RecordSize < size) size = context.RecordSize;
  const TBytes rec(raw, size);
  if (size < 4 || std::memcmp(raw, "FILE", 4) != 0) return false;

  if (!context.SingleRecordMode && !ApplyUpdateSequence(raw, size, context.SectorSize))
    return false;

  uint16_t firstAttribute, flags;
  uint64_t baseRef;
  if (!rec.Get(20, firstAttribute) || !rec.Get(22, flags) || !rec.Get(32, baseRef)) return false;
  // Filled before the in-use test, so number, base and flags are set even for an unused record,
  // for which the call returns false.
  entry.RecordNumber = recordNumber;
  entry.BaseRef = baseRef;
  entry.Flags = static_cast<uint8_t>(flags);
  if (!(flags & FlagInUse)) return false;

  for (uint64_t pos = firstAttribute;;) {
    // The end marker may sit in the record's last bytes, where the rest of a header would lie
    // beyond the record: test it before reading further.
    uint32_t type, length;
    if (!rec.Get(pos, type)) return false;
    if (type == AttrEnd) break;
    if (!rec.Get(pos + 4, length)) return false;
    // A zero length would loop forever, and an attribute must leave room for what follows: at size
    // 1024, one at 1000 with length 24 ends the walk. What was decoded so far is kept and the call
    // succeeds, unlike after a failure inside DecodeAttribute.
    if (pos + length >= size || length == 0) break;
    if (!DecodeAttribute(rec, pos, type, decodeRuns, decodeAttrList, entry, extra)) return false;
    pos += length;
  }
  return true;
}

}  // namespace tarvelo
