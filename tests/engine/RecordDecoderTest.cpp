/*
 * Checks how DecodeRecord turns a raw 1024-byte NTFS file record into an entry, extra names, runs
 * and attribute list entries, and how FILETIME values become date-times. The decoder cases
 * assemble a record with TRecordBuilder, finish it with Build and compare what comes back, mostly
 * through the Decode helper. Malformed records are made by patching bytes, and the side of Build
 * matters: bytes set on the builder still pass through the exchange of sector ends with the update
 * sequence array, while bytes changed in the built vector reach the decoder as they are. The tests
 * share no state, so their order is free.
 */
#include <gtest/gtest.h>

#include "DateTime.h"
#include "RecordBuilder.h"
#include "RecordDecoder.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

struct TDecoded {
  bool Ok;
  TMFT_RECORD Entry;
  TExtraNames Extra;
};

// Takes the record by value because the decoder writes the restored sector ends into its buffer. A
// caller can thus decode the same raw bytes twice with different options. Runs and attribute lists
// are collected only when asked for.
TDecoded Decode(std::vector<uint8_t> raw, bool runs = false, bool attrList = false, uint64_t number = 30) {
  TDecoded d;
  d.Ok = DecodeRecord(TDecodeContext{}, raw.data(), raw.size(), number, d.Entry, runs, attrList, d.Extra);
  return d;
}

// A null name gives an empty string, so a record without an accepted name can be compared with
// u"".
std::u16string NameOf(const TEntryFields& e) {
  return e.Name ? std::u16string(e.Name, e.NameLength) : std::u16string();
}

TEST(RecordDecoder, RejectsMissingSignatureAndUnusedRecords) {
  EXPECT_FALSE(Decode(std::vector<uint8_t>(1024, 0)).Ok);
  EXPECT_FALSE(Decode(TRecordBuilder(0).FileName(Ref(5), u"gone").Build()).Ok);
  // In use and otherwise well formed, so the signature alone must cause the refusal.
  auto baad = TRecordBuilder(1).FileName(Ref(5), u"x").Build();
  std::memcpy(baad.data(), "BAAD", 4);
  EXPECT_FALSE(Decode(baad).Ok);
}

TEST(RecordDecoder, FixupsRestoreSectorEndsAndAreIdempotent) {
  TRecordBuilder b(1);
  b.StandardInfo(SampleFileTime, 0x20).FileName(Ref(5), u"file.txt");
  // These are the last two bytes of the two 512-byte sectors. The update sequence array at byte 48
  // has three 16-bit slots: the sequence number at 48, the first sector's saved bytes at 50 and
  // the second's at 52.
  b.Bytes[510] = 0x11, b.Bytes[511] = 0x22, b.Bytes[1022] = 0x33, b.Bytes[1023] = 0x44;
  auto raw = b.Build();
  EXPECT_EQ(raw[510], 0x02);  // the sequence number sits at each sector's end on disk
  TMFT_RECORD entry;
  TExtraNames extra;
  ASSERT_TRUE(DecodeRecord(TDecodeContext{}, raw.data(), raw.size(), 30, entry, false, false, extra));
  EXPECT_EQ(raw[510], 0x11);
  EXPECT_EQ(raw[511], 0x22);
  EXPECT_EQ(raw[1022], 0x33);
  EXPECT_EQ(raw[1023], 0x44);
  // The second pass meets sector ends that no longer hold the sequence number. It must still
  // succeed and leave the same bytes.
  const auto once = raw;
  ASSERT_TRUE(DecodeRecord(TDecodeContext{}, raw.data(), raw.size(), 30, entry, false, false, extra));
  EXPECT_EQ(raw, once);

  // Records fetched from the file system are already corrected: nothing is patched.
  auto fresh = b.Build();
  TDecodeContext single;
  single.SingleRecordMode = true;
  ASSERT_TRUE(DecodeRecord(single, fresh.data(), fresh.size(), 30, entry, false, false, extra));
  EXPECT_EQ(fresh[510], 0x02);
}

TEST(RecordDecoder, FieldsOfAnOrdinaryFile) {
  auto d = Decode(TRecordBuilder(1, 0)
                      .StandardInfo(SampleFileTime, 0x21)
                      .FileName(Ref(40, 3), u"report.doc")
                      .ResidentData(100)
                      .NonResidentData(5000, {0}, u"Zone.Identifier")
                      .Build(),
                  false, false, 77);
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.Entry.RecordNumber, 77u);
  // The parent is kept as the full reference, with sequence number 3 in the top 16 bits, not just
  // as record 40.
  EXPECT_EQ(d.Entry.ParentRef, Ref(40, 3));
  EXPECT_EQ(d.Entry.Flags, FlagInUse | FlagResidentData);  // the unnamed data is in the record
  EXPECT_EQ(d.Entry.Attributes, 0x21u);
  EXPECT_EQ(NameOf(d.Entry), u"report.doc");
  EXPECT_EQ(d.Entry.Size(), 100u);  // the named stream counts nowhere
  EXPECT_EQ(FormatIsoUtc(d.Entry.Modified), "2020-01-02T03:04:05.678Z");
  EXPECT_EQ(d.Extra.Size(), 0u);
}

// Namespaces are 0 POSIX, 1 Win32, 2 DOS and 3 Win32 and DOS in one. A pure DOS name is passed
// over wherever it stands, so a record with no other name decodes with an empty name and parent 0.
// Of two acceptable names in one folder the first stays, and no case may yield an extra name.
TEST(RecordDecoder, NameChoiceByNamespace) {
  struct TCase {
    const char* What;
    std::vector<std::pair<std::u16string, uint8_t>> Names;  // all in folder 40
    std::u16string Expected;
    uint64_t ExpectedParent;
  };
  const TCase cases[] = {
      {"Win32 after DOS", {{u"LONGNA~1.TXT", 2}, {u"long name.txt", 1}}, u"long name.txt", Ref(40)},
      {"DOS after Win32", {{u"long name.txt", 1}, {u"LONGNA~1.TXT", 2}}, u"long name.txt", Ref(40)},
      {"DOS only", {{u"SHORT.TXT", 2}}, u"", 0},
      {"POSIX then Win32+DOS", {{u"posix", 0}, {u"POSIX", 3}}, u"posix", Ref(40)},
  };
  for (const TCase& c : cases) {
    TRecordBuilder b(1);
    b.StandardInfo(SampleFileTime, 0);
    for (const auto& [name, ns] : c.Names) b.FileName(Ref(40), name, ns);
    auto d = Decode(b.Build());
    ASSERT_TRUE(d.Ok) << c.What;
    EXPECT_EQ(NameOf(d.Entry), c.Expected) << c.What;
    EXPECT_EQ(d.Entry.ParentRef, c.ExpectedParent) << c.What;
    EXPECT_EQ(d.Extra.Size(), 0u) << c.What;
  }
}

// A name in a new folder takes over the entry and the former name moves to Extra; a further name
// in the same folder is dropped. Here "in A" gives way to "in B", and "second in B" changes
// nothing.
TEST(RecordDecoder, HardLinksInOtherFoldersBecomeCopies) {
  auto d = Decode(TRecordBuilder(1)
                      .StandardInfo(SampleFileTime, 0x20)
                      .FileName(Ref(40), u"in A")
                      .FileName(Ref(41), u"in B")
                      .FileName(Ref(41), u"second in B")
                      .NonResidentData(1000)
                      .Build());
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(NameOf(d.Entry), u"in B");
  EXPECT_EQ(d.Entry.ParentRef, Ref(41));
  ASSERT_EQ(d.Extra.Size(), 1u);
  EXPECT_EQ(NameOf(d.Extra[0]), u"in A");
  EXPECT_EQ(d.Extra[0].ParentRef, Ref(40));
  // The data attribute follows all the names, so the copy must also receive values that are found
  // after its name was read.
  EXPECT_EQ(d.Extra[0].Size(), 1000u);
  EXPECT_EQ(d.Extra[0].Modified, d.Entry.Modified);

  // Back in a folder that already has a name: that folder keeps its first name, and the entry
  // stays where it is.
  auto back =
      Decode(TRecordBuilder(1).FileName(Ref(40), u"a1").FileName(Ref(41), u"b1").FileName(Ref(40), u"a2").Build());
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(NameOf(back.Entry), u"b1");
  EXPECT_EQ(back.Entry.ParentRef, Ref(41));
  ASSERT_EQ(back.Extra.Size(), 1u);
  EXPECT_EQ(NameOf(back.Extra[0]), u"a1");
}

// The largest size that survives whole is 2^48 - 1. Above that the top 16 bits are dropped, so
// 0xFFFF000000001234 reads as 0x1234.
TEST(RecordDecoder, NonResidentSizeKeepsLow48Bits) {
  for (uint64_t size : {uint64_t(0), uint64_t(1), (uint64_t(1) << 48) - 1, uint64_t(5) << 40}) {
    auto d = Decode(TRecordBuilder(1).FileName(Ref(5), u"f").NonResidentData(size).Build());
    ASSERT_TRUE(d.Ok);
    EXPECT_EQ(d.Entry.Size(), size);
  }
  auto top = Decode(TRecordBuilder(1).FileName(Ref(5), u"f").NonResidentData(0xFFFF000000001234ull).Build());
  EXPECT_EQ(top.Entry.Size(), 0x1234u);
}

TEST(RecordDecoder, RunListsOnRequest) {
  // A run's first byte gives the count of length bytes in its low half and of offset bytes in its
  // high half. 0x21 means one length byte, 0x18 = 24 clusters, and two offset bytes, 34 56,
  // little-endian 0x5634. 0x11 then gives 16 clusters and the signed offset byte 0xF0 = -16. The 0
  // ends the list.
  const std::vector<uint8_t> runs = {0x21, 0x18, 0x34, 0x56, 0x11, 0x10, 0xF0, 0x00};
  auto raw = TRecordBuilder(1).FileName(Ref(5), u"$MFT").NonResidentData(4096, runs).Build();
  auto d = Decode(raw, true);
  ASSERT_TRUE(d.Ok);
  ASSERT_EQ(d.Entry.Runs.size(), 2u);
  EXPECT_EQ(d.Entry.Runs[0].Length, 24u);
  EXPECT_EQ(d.Entry.Runs[0].Offset, 0x5634);
  EXPECT_EQ(d.Entry.Runs[0].Relative, 0);
  EXPECT_EQ(d.Entry.Runs[1].Length, 16u);
  // The offset stays the signed difference stored on disk; it is not added up to the absolute
  // cluster 0x5624.
  EXPECT_EQ(d.Entry.Runs[1].Offset, -16);
  EXPECT_EQ(d.Entry.Runs[1].Relative, 1);
  EXPECT_TRUE(Decode(raw, false).Entry.Runs.empty());

  // A sparse run (no offset field) ends the list.
  auto sparse = Decode(TRecordBuilder(1).NonResidentData(1, {0x11, 0x04, 0x20, 0x01, 0x08, 0}).Build(), true);
  ASSERT_TRUE(sparse.Ok);
  // The run 11 04 20 is kept. 01 08 has a length but no offset bytes, so the list ends before it,
  // and the record still counts as decoded.
  EXPECT_EQ(sparse.Entry.Runs.size(), 1u);
}

TEST(RecordDecoder, AttributeListsOnRequest) {
  auto raw = TRecordBuilder(1)
                 .AttributeList({{0x10, Ref(0)}, {0x80, Ref(15)}, {0x80, Ref(20)}})
                 .FileName(Ref(5), u"$MFT")
                 .Build();
  auto d = Decode(raw, true, true);
  ASSERT_TRUE(d.Ok);
  ASSERT_EQ(d.Entry.AttrList.size(), 3u);
  EXPECT_EQ(d.Entry.AttrList[1].TypeCode, 0x80u);
  EXPECT_EQ(d.Entry.AttrList[1].RecordRef, Ref(15));
  EXPECT_TRUE(Decode(raw, true, false).Entry.AttrList.empty());

  // An entry of length 0 ends the list instead of looping on it.
  auto zero = Decode(TRecordBuilder(1).AttributeList({{0x10, 0}, {0x80, 9}, {0x80, 10}}, 1).Build(), true, true);
  ASSERT_TRUE(zero.Ok);
  // The forced 0 is the length of the second entry, so the first is kept and the third is never
  // reached.
  EXPECT_EQ(zero.Entry.AttrList.size(), 1u);
}

TEST(RecordDecoder, FieldsEndingAtTheRecordsEnd) {
  // ntfs-3g leaves the end marker in the record's last 8 bytes, where the rest of an
  // attribute header would lie beyond the record; a field may also end exactly at the end.
  auto filled = [](size_t end) {
    // Fills the space between the name and `end` with one attribute the decoder skips, so that
    // Build puts the end marker exactly at `end`. At 1016 a type and a length still fit before
    // byte 1024; at 1020 only the 4-byte type does.
    TRecordBuilder c(1);
    c.FileName(Ref(5), u"tail");
    std::vector<uint8_t> filler(end - c.Pos, 0);
    const uint32_t type = ntfs::type::LoggedUtilityStream, length = static_cast<uint32_t>(filler.size());
    std::memcpy(&filler[ntfs::attr::Type], &type, 4);  // skipped by the decoder
    std::memcpy(&filler[ntfs::attr::Length], &length, 4);
    std::memcpy(&c.Bytes[c.Pos], filler.data(), filler.size());  // no room left after the marker
    c.Pos = end;
    return c;
  };
  for (size_t marker : {size_t(1016), size_t(1020)}) {
    auto d = Decode(filled(marker).Build());
    ASSERT_TRUE(d.Ok) << marker;
    EXPECT_EQ(NameOf(d.Entry), u"tail") << marker;
  }
  // A run list whose last run ends in the record's last byte, without a terminating 0.
  TRecordBuilder b(1);
  b.FileName(Ref(5), u"$MFT");
  const size_t attribute = b.Pos;
  b.NonResidentData(4096);
  // The field counts from the start of the attribute, hence the subtraction. Only this offset is
  // patched, not the attribute's length: the run list has to stay within the record.
  const uint16_t runsOffset = static_cast<uint16_t>(1021 - attribute);
  std::memcpy(&b.Bytes[attribute + ntfs::nonresident::RunsOffset], &runsOffset, 2);
  b.Bytes[1021] = 0x11, b.Bytes[1022] = 0x04, b.Bytes[1023] = 0x20;  // 4 clusters at 32
  // The run's last two bytes, 1022 and 1023, are a sector end, so they are read correctly only
  // after the fixups. No end marker is written.
  auto runs = Decode(b.Build(false), true);
  ASSERT_TRUE(runs.Ok);
  ASSERT_EQ(runs.Entry.Runs.size(), 1u);
  EXPECT_EQ(runs.Entry.Runs[0].Length, 4u);
  EXPECT_EQ(runs.Entry.Runs[0].Offset, 32);
}

TEST(RecordDecoder, FieldsOutsideTheRecordFail) {
  struct TCase {
    const char* What;
    std::vector<uint8_t> Raw;
  };
  auto withFirstAttribute = [](uint16_t offset) {
    auto r = TRecordBuilder(1).FileName(Ref(5), u"x").Build();
    // Byte 20 of the record header holds the offset of the first attribute. With 1022 just two
    // bytes remain, too few for the 4-byte type.
    std::memcpy(&r[20], &offset, 2);
    return r;
  };
  auto withValueOffset = [](uint16_t offset) {
    TRecordBuilder b(1);
    b.FileName(Ref(5), u"x");
    // Byte 20 of a resident attribute holds the offset of its value, counted from the attribute's
    // start.
    std::memcpy(&b.Bytes[TRecordBuilder::FirstAttribute + 20], &offset, 2);
    return b.Build();
  };
  auto withUsa = [](uint16_t offset, uint16_t count) {
    auto r = TRecordBuilder(1).FileName(Ref(5), u"x").Build();
    // Bytes 4 and 6 of the record header hold the array's offset and its count of 16-bit slots.
    // With 1020 and 3 the array would need bytes 1020 to 1025, two more than the record has.
    std::memcpy(&r[4], &offset, 2);
    std::memcpy(&r[6], &count, 2);
    return r;
  };
  auto truncatedRuns = [] {
    // The run list starts in the record's last two bytes: its first run cannot be whole.
    TRecordBuilder b(1);
    b.FileName(Ref(5), u"x");
    const size_t attribute = b.Pos;
    b.NonResidentData(10);
    const uint16_t runsOffset = static_cast<uint16_t>(1022 - attribute);
    std::memcpy(&b.Bytes[attribute + 32], &runsOffset, 2);
    // 0x11 announces one length byte and one offset byte. The length is at 1023, so the offset
    // would have to come from byte 1024, the first beyond the record.
    b.Bytes[1022] = 0x11;
    b.Bytes[1023] = 0x05;
    return b.Build();
  };
  auto nameBeyondTheEnd = [] {
    TRecordBuilder b(1);
    b.FileName(Ref(5), u"x");
    const uint16_t valueOffset = 900;  // the name of 255 units would end past byte 1024
    std::memcpy(&b.Bytes[TRecordBuilder::FirstAttribute + 20], &valueOffset, 2);
    // The value starts at 56 + 900 = 956, so its name length byte is at 1020 and the name itself
    // at 1022. That length byte is still readable, but 255 units need 510 bytes and only two are
    // left.
    b.Bytes[TRecordBuilder::FirstAttribute + 900 + 64] = 255;
    return b.Build();
  };
  const TCase cases[] = {
      {"first attribute beyond the end", withFirstAttribute(1030)},
      {"first attribute in the last 3 bytes", withFirstAttribute(1022)},
      {"value offset beyond the end", withValueOffset(0xFFF0)},
      {"name running past the record", nameBeyondTheEnd()},
      {"update sequence array beyond the end", withUsa(1020, 3)},
      {"run list running off the record", truncatedRuns()},
  };
  // Runs and attribute lists are requested here, since the bad run list is noticed only when runs
  // are decoded.
  for (const TCase& c : cases) EXPECT_FALSE(Decode(c.Raw, true, true).Ok) << c.What;

  // A huge update sequence count patches only sectors inside the record.
  EXPECT_TRUE(Decode(withUsa(48, 3)).Ok);
  // A count of 1 leaves room for the sequence number and no saved sector ends. The short name lies
  // well before byte 510, so it decodes all the same.
  EXPECT_TRUE(Decode(withUsa(48, 1)).Ok);
}

TEST(RecordDecoder, WalkStopsAtZeroLengthOrRecordEnd) {
  TRecordBuilder zero(1);
  zero.FileName(Ref(5), u"before");
  // The walk moves on by each attribute's length, so a length of 0 would keep it on the same spot
  // forever.
  std::vector<uint8_t> empty(16, 0);
  empty[0] = 0x30;  // a file name attribute of length 0
  zero.Raw(empty).FileName(Ref(5), u"after");
  auto d = Decode(zero.Build());
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(NameOf(d.Entry), u"before");

  TRecordBuilder noEnd(1);
  noEnd.FileName(Ref(5), u"only");
  auto raw = noEnd.Build(false);
  const uint32_t huge = 2000;  // the next "attribute" claims to run past the record
  // Build does not change the builder, so Pos still marks the first byte after the name attribute,
  // where the walk looks next. An attribute length that runs past the record must not fail it,
  // unlike the misplaced fields above.
  std::memcpy(&raw[noEnd.Pos + 4], &huge, 4);
  raw[noEnd.Pos] = 0x80;
  EXPECT_TRUE(Decode(raw).Ok);
}

TEST(DateTime, FileTimeConversion) {
  // FILETIME 0 and values out of range share one result, DateTime1601, so a caller cannot tell
  // them apart by the date.
  EXPECT_EQ(FileTimeToDateTime(0), DateTime1601);
  EXPECT_EQ(FileTimeToDateTime(~0ull), DateTime1601);
  EXPECT_EQ(FileTimeToDateTime(1ull << 63), DateTime1601);
  EXPECT_EQ(FormatIsoUtc(FileTimeToDateTime(0)), "1601-01-01T00:00:00.000Z");
  // 1899-12-30 is day 0; sub-millisecond parts are cut.
  EXPECT_EQ(FileTimeToDateTime(94353120000000000ull), 0.0);
  // FILETIME counts units of 100 ns, 10000 to the millisecond. Adding 9999 therefore stays within
  // .678 and must not round up to .679.
  EXPECT_EQ(FormatIsoUtc(FileTimeToDateTime(SampleFileTime + 9999)), "2020-01-02T03:04:05.678Z");
  EXPECT_EQ(FormatIsoUtc(FileTimeToDateTime(2650467743999999999ull)), "9999-12-31T23:59:59.999Z");
  EXPECT_EQ(FileTimeToDateTime(2650467744000000000ull), DateTime1601);  // the year 10000
  EXPECT_EQ(FormatIsoUtc(0.0), "1899-12-30T00:00:00.000Z");
  // In a negative date-time the fraction still counts forward from midnight: -1.25 is day -1,
  // 1899-12-29, plus a quarter of a day. Plain subtraction would give 18:00 on 1899-12-28.
  EXPECT_EQ(FormatIsoUtc(-1.25), "1899-12-29T06:00:00.000Z");
}

}  // namespace
