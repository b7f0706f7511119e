// Sizes on disk of MFT records: what the unnamed data allocates, its compressed size when the
// attribute is compressed or sparse, nothing for resident data or data kept elsewhere.
#include <gtest/gtest.h>

#include <map>

#include "FileAttributes.h"
#include "NtfsLayout.h"
#include "RecordBuilder.h"
#include "ScanEngine.h"
#include "TextConv.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// The unnamed data, non-resident, with the header of a compressed or sparse attribute.
std::vector<uint8_t> PackedData(uint16_t flags, uint64_t dataSize, uint64_t allocated, uint64_t compressed) {
  // The run list starts right after the 8-byte compressed size. The 8 bytes kept for it stay zero,
  // and a zero byte ends a run list, so the attribute states sizes but maps no clusters.
  constexpr size_t runsOffset = ntfs::nonresident::CompressedSize + 8;
  std::vector<uint8_t> a(runsOffset + 8, 0);
  // Writes as many bytes as the argument's type has, so the casts below set the width of each
  // field; a bare size_t would overwrite the fields that follow.
  auto put = [&a](size_t at, auto v) { std::memcpy(&a[at], &v, sizeof v); };
  put(ntfs::attr::Type, ntfs::type::Data);
  put(ntfs::attr::Length, static_cast<uint32_t>(a.size()));
  a[ntfs::attr::NonResident] = 1;
  put(ntfs::attr::NameOffset, static_cast<uint16_t>(runsOffset));
  put(ntfs::attr::Flags, flags);
  put(ntfs::nonresident::RunsOffset, static_cast<uint16_t>(runsOffset));
  put(ntfs::nonresident::AllocatedSize, allocated);
  put(ntfs::nonresident::DataSize, dataSize);
  put(ntfs::nonresident::ValidSize, dataSize);
  put(ntfs::nonresident::CompressedSize, compressed);
  return a;
}

TEST(MftDiskSize, AllocatedCompressedResidentAndElsewhere) {
  // In the plain case Flags and Compressed are both 0: a reader taking the compressed size without
  // checking the flags would give 0, not 12288. Resident cases use only Size of the four figures.
  struct TCase {
    std::u16string Name;
    uint32_t Attributes;
    uint16_t Flags;
    uint64_t Size, Allocated, Compressed;
    bool Resident;
    uint64_t OnDisk;
  } cases[] = {
      {u"plain", 0x20, 0, 10000, 12288, 0, false, 12288},
      {u"compressed", AttrCompressed, 0x0001, 65536, 65536, 16384, false, 16384},
      {u"sparse", 0x200, ntfs::attr::FlagSparse, uint64_t(1) << 30, uint64_t(1) << 30, 4096, false, 4096},
      {u"resident", 0x20, 0, 100, 0, 0, true, 0},
      {u"offline", AttrOffline, 0, 8000, 8192, 0, false, 0},
      {u"recall", AttrRecallOnDataAccess, 0, 8000, 8192, 0, false, 0},
  };
  auto records = SystemRecords();
  for (const TCase& c : cases) {
    TRecordBuilder b(1);
    b.StandardInfo(SampleFileTime, c.Attributes).FileName(Ref(5), c.Name);
    if (c.Resident) b.ResidentData(static_cast<uint32_t>(c.Size));
    else b.Raw(PackedData(c.Flags, c.Size, c.Allocated, c.Compressed));
    records.push_back(b.Build());
  }
  auto engine = TNTFS_FILES::CreateForFile(WriteDump("disk-sizes.MFT", records).string());
  engine->CollectDiskSizes = true;
  engine->Scan();
  ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
  engine->ComputeTotals(false);
  // Looked up by name, so the order of Entries doesn't matter; the names in the cases must stay
  // distinct, or a later entry would replace an earlier one.
  std::map<std::u16string, const TFileEntry*> byName;
  for (const TFileEntry* e : engine->Entries) byName[e->NameView().ToU16String()] = e;
  uint64_t sum = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Name));
    // Must come before the lookups below: operator[] would insert a null pointer for a missing
    // name.
    ASSERT_TRUE(byName.count(c.Name));
    EXPECT_EQ(engine->DiskSize(byName[c.Name]), c.OnDisk);
    EXPECT_EQ(engine->ApparentSize(byName[c.Name]), c.Size);
    sum += c.OnDisk;
  }
  const TFileEntry* root = engine->Directories.Find(5);
  ASSERT_TRUE(root);
  // The system files lie in the root too. Their share is taken from the engine, while the cases
  // add a fixed 12288 + 16384 + 4096 = 32768.
  uint64_t system = 0;
  for (const TFileEntry* e : engine->Entries)
    if (e->Parent == root && e->RecordNumber() < 24) system += engine->DiskSize(e);
  EXPECT_EQ(engine->DiskSize(root), sum + system);
}

}  // namespace

namespace {

// A file of one record with names in two folders: each name is an entry; counted once, the
// first folder by name holds it.
TEST(MftDiskSize, HardLinksOnceByRecord) {
  auto records = SystemRecords();
  // "b" gets the lower record number, and its link is also the first in the file's record, so only
  // ordering by folder name makes "a" the holder.
  records.push_back(FolderRecord(5, u"b"));  // 24
  records.push_back(FolderRecord(5, u"a"));  // 25
  records.push_back(TRecordBuilder(1)
                        .StandardInfo(SampleFileTime, 0x20)
                        .FileName(Ref(24), u"two")
                        .FileName(Ref(25), u"one")
                        .NonResidentData(10000)
                        .Build());
  auto engine = TNTFS_FILES::CreateForFile(WriteDump("links.MFT", records).string());
  engine->Scan();
  ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
  engine->ComputeTotals(false);
  const TFileEntry* a = engine->Directories.Find(25);
  const TFileEntry* b = engine->Directories.Find(24);
  const TFileEntry* root = engine->Directories.Find(5);
  ASSERT_TRUE(a && b && root);
  // Read before CountLinksOnce changes the totals in place. It includes the file twice, 20000
  // bytes, besides the system files, so the later check is relative: one 10000 less.
  const uint64_t each = root->TotalSize();
  EXPECT_EQ(a->TotalSize(), 10000u);
  EXPECT_EQ(b->TotalSize(), 10000u);
  ASSERT_TRUE(engine->CountLinksOnce());
  EXPECT_EQ(a->TotalSize(), 10000u);
  EXPECT_EQ(b->TotalSize(), 0u);
  EXPECT_EQ(root->TotalSize(), each - 10000);
  EXPECT_EQ(b->TotalFiles(), 1u);  // the name is still there
}

}  // namespace
