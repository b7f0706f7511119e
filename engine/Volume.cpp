/*
 * Opens an NTFS volume and prepares reading MFT records by number. The constructor takes the
 * geometry from the boot sector, then decodes record 0 to learn where the MFT lies. Two run lists
 * result: mftRecord.Runs, built from the first 16 records alone, and FullRuns, which can also
 * follow extension records further out and serves ReadRecordViaFs. An unusable boot sector, record
 * 0 or upcase record raises TEngineError, while an unreadable extension record only cuts a list
 * short.
 */
#include "Volume.h"

#include <algorithm>
#include <cstring>

#include "CheckedBytes.h"
#include "EngineError.h"
#include "NtfsLayout.h"
#include "RecordDecoder.h"
#include "RunList.h"
#include "Upcase.h"

namespace tarvelo {

namespace {

constexpr uint64_t MaxListBytes = 1 << 24;  // an attribute list is at most a few hundred KB

bool PowerOfTwo(uint64_t v) { return v && !(v & (v - 1)); }

}  // namespace

bool ParseNtfsBootSector(const uint8_t* sector, size_t size, TVolumeData& d) {
  const TBytes b(sector, size);
  const uint8_t* oem = b.At(ntfs::boot::OemId, 8);
  uint16_t sectorSize16;
  uint8_t clusterField, recordByte;
  if (!oem || std::memcmp(oem, "NTFS    ", 8) != 0 ||
      !b.Get(ntfs::boot::BytesPerSector, sectorSize16) ||
      !b.Get(ntfs::boot::SectorsPerCluster, clusterField) ||
      !b.Get(ntfs::boot::ClustersPerRecord, recordByte))
    return false;
  const uint32_t sectorSize = sectorSize16;
  uint32_t sectorsPerCluster = clusterField;
  // Values above 0x80 hold a negated power of two: 0xF4 (244) gives 1 << 12 = 4096 sectors, which
  // at 512 bytes each is 2 MiB, the largest cluster accepted below.
  if (sectorsPerCluster > 0x80) sectorsPerCluster = 1u << (256 - sectorsPerCluster);
  const int8_t recordField = static_cast<int8_t>(recordByte);
  const uint64_t clusterSize = uint64_t(sectorSize) * sectorsPerCluster;
  // A positive field counts clusters, a negative one is a power of two in bytes: 0xF6 reads as
  // -10, so 1024 bytes. A field of 0 gives 1, and -32 or less gives 0; the checks below refuse
  // both.
  const uint64_t recordSize = recordField > 0 ? clusterSize * recordField
                                              : (recordField > -32 ? uint64_t(1) << -recordField : 0);
  // PowerOfTwo also refuses 0, so the later divisions by sectorsPerCluster and clusterSize cannot
  // divide by zero. Until all checks pass, d is left untouched.
  if (!PowerOfTwo(sectorSize) || sectorSize < 256 || sectorSize > 4096 ||
      !PowerOfTwo(clusterSize) || clusterSize > (uint64_t(2) << 20) || !PowerOfTwo(recordSize) ||
      recordSize < sectorSize || recordSize > 65536)
    return false;
  d = {};
  b.Get(ntfs::boot::SerialNumber, d.VolumeSerialNumber);
  b.Get(ntfs::boot::TotalSectors, d.NumberSectors);
  d.TotalClusters = d.NumberSectors / sectorsPerCluster;
  d.BytesPerSector = sectorSize;
  d.BytesPerCluster = static_cast<uint32_t>(clusterSize);
  d.BytesPerFileRecordSegment = static_cast<uint32_t>(recordSize);
  d.ClustersPerFileRecordSegment = static_cast<uint32_t>(recordSize / clusterSize);
  b.Get(ntfs::boot::MftCluster, d.MftStartLcn);
  b.Get(ntfs::boot::MftMirrorCluster, d.Mft2StartLcn);
  return true;
}

TVolume::TVolume(const std::string& path, const std::string& name, TVolumeData& data,
                 TMFT_RECORD& mftRecord)
    : Data(data) {
  if (!File.Open(path)) throw TEngineError("Could not open volume " + name + ", Error: " + File.Error());
  uint8_t boot[ntfs::boot::Size];
  const size_t got = File.ReadAt(0, boot, sizeof boot);
  if (got != sizeof boot || !ParseNtfsBootSector(boot, sizeof boot, Data))
    throw TEngineError("Could not get volume data for " + name + ", Error: " +
                       (got != sizeof boot ? File.Error() : std::string("not an NTFS file system")));
  ReadFirstRecords(mftRecord);
}

void TVolume::ReadFirstRecords(TMFT_RECORD& mftRecord) {
  // Records 0 to 15 always lie in the MFT's first run. The byte count read is not compared:
  // what is missing stays zero and does not decode.
  const uint32_t r = RecordSize();
  std::vector<uint8_t> first(16 * size_t(r), 0);
  File.ReadAt(Data.MftStartLcn * Data.BytesPerCluster, first.data(), first.size());
  const TDecodeContext context{r, Data.BytesPerSector, false};
  TExtraNames extra;
  if (!DecodeRecord(context, first.data(), r, 0, mftRecord, true, true, extra))
    throw TEngineError("Could not decode first MFT record!");
  Data.MftValidDataLength = mftRecord.ValidDataLength;
  // Copied before the loop appends to Runs: CollectFullRuns adds the extension runs itself and
  // would otherwise hold them twice.
  const std::vector<TDataRun> baseRuns = mftRecord.Runs;
  // The MFT's further runs in its extension records 1 to 15, which lie in the buffer too.
  for (const TAttrListEntry& a : mftRecord.AttrList) {
    const uint64_t ref = a.RecordRef & RecordNumberMask;
    if (a.TypeCode != ntfs::type::Data || ref < 1 || ref > ntfs::records::LastInFirstBatch) continue;
    TMFT_RECORD extension;
    // A position in the MFT follows from the order of the runs, so skipping a bad record would
    // shift everything after it. Stopping keeps the part gathered so far right.
    if (!DecodeRecord(context, first.data() + ref * r, r, ref, extension, true, true, extra)) break;
    // Their first run keeps Relative 0: it restarts from an absolute cluster.
    mftRecord.Runs.insert(mftRecord.Runs.end(), extension.Runs.begin(), extension.Runs.end());
  }
  CollectFullRuns(baseRuns, mftRecord.AttrList, first.data(), r);
  LoadUpcase(first, mftRecord);
}

void TVolume::LoadUpcase(const std::vector<uint8_t>& firstRecords, const TMFT_RECORD& mftRecord) {
  const uint32_t r = RecordSize();
  std::vector<uint8_t> raw(r, 0);
  const TRunPosition at = RecordOffset(mftRecord.Runs, ntfs::records::UpCase, ClusterSize(), r);
  if (at.Covered) File.ReadAt(at.Offset, raw.data(), r);
  else std::memcpy(raw.data(), firstRecords.data() + ntfs::records::UpCase * r, r);
  TMFT_RECORD upcase;
  TExtraNames extra;
  const TDecodeContext context{r, Data.BytesPerSector, false};
  if (!DecodeRecord(context, raw.data(), r, 0, upcase, true, true, extra))
    throw TEngineError("Could not decode first MFT Upcase record!");
  std::vector<uint8_t> table(UpcaseTableBytes);
  // Prefilled with the present table, so characters that the volume's own table does not supply
  // keep their mapping.
  for (size_t i = 0; i < 65536; ++i) std::memcpy(&table[2 * i], &UpcaseTable[i], 2);
  ReadDataRange(upcase, table.data(), UpcaseTableBytes);
  for (size_t i = 0; i < 65536; ++i) UpcaseTable[i] = char16_t(table[2 * i] | (table[2 * i + 1] << 8));
}

void TVolume::ReadDataRange(const TMFT_RECORD& record, uint8_t* dest, uint64_t limit) {
  // Unit by unit of R bytes as far as the runs hold whole units, cluster by cluster where a unit
  // straddles two runs, never past the data's size.
  const uint64_t count = std::min(limit, record.Size());
  ReadRunsData(record.Runs, 0, dest, count);
}

void TVolume::CollectFullRuns(const std::vector<TDataRun>& baseRuns,
                              std::vector<TAttrListEntry> list, const uint8_t* record0,
                              uint32_t size) {
  // Record 0's own runs, then those of every extension record its attribute list names, in
  // the list's order (which is the order of their first clusters).
  FullRuns = baseRuns;
  const TBytes rec(record0, size);
  const uint64_t listAt = FindAttribute(record0, size, ntfs::type::AttributeList);
  uint8_t nonResident = 0;
  uint64_t bytes = 0;
  if (listAt && rec.Get(listAt + ntfs::attr::NonResident, nonResident) && nonResident &&
      rec.Get(listAt + ntfs::nonresident::DataSize, bytes)) {
    // A non-resident list (ntfs-3g writes them even when small): read it through its runs.
    std::vector<TDataRun> listRuns;
    if (bytes <= MaxListBytes && DecodeAttributeRuns(record0, size, listAt, listRuns)) {
      // Zeroed so that, after a short read, the walk through the list meets an entry length of 0
      // and stops. The size comes from the disk, hence the limit checked before this allocation.
      std::vector<uint8_t> value(bytes, 0);
      ReadRunsData(listRuns, 0, value.data(), bytes);
      list.clear();
      DecodeAttributeListValue(value.data(), value.size(), list);
    }
  }
  std::vector<uint8_t> raw(size);
  const TDecodeContext context{size, Data.BytesPerSector, true};
  for (const TAttrListEntry& a : list) {
    const uint64_t ref = a.RecordRef & RecordNumberMask;
    if (a.TypeCode != ntfs::type::Data || ref == ntfs::records::Mft) continue;
    TMFT_RECORD extension;
    TExtraNames extra;
    // The record is looked up in the same FullRuns that this loop extends, so it can be read only
    // if it lies in the runs gathered so far. This is why the list's order matters and why the
    // first failure ends the loop.
    if (!ReadRecordViaFs(ref, raw.data()) ||
        !DecodeRecord(context, raw.data(), size, ref, extension, true, false, extra))
      break;
    FullRuns.insert(FullRuns.end(), extension.Runs.begin(), extension.Runs.end());
  }
}

// Returns false at the first uncovered cluster or short read; dest may then be partly filled.
bool TVolume::ReadRunsData(const std::vector<TDataRun>& runs, uint64_t position, uint8_t* dest,
                           uint64_t count) {
  const uint64_t c = ClusterSize();
  while (count > 0) {
    const TRunPosition at = ClusterOffset(runs, position / c, c);
    if (!at.Covered) return false;
    // Reads to the end of the contiguous stretch at most. With 4096-byte clusters, position 5000,
    // count 10000 and 2 clusters left, n is 8192 - 904 = 7288; the next round starts at 12288, a
    // cluster boundary, with 2712 bytes to go.
    const uint64_t n = std::min(count, at.Left * c - position % c);
    if (File.ReadAt(at.Offset + position % c, dest, n) != n) return false;
    position += n, dest += n, count -= n;
  }
  return true;
}

// A record whose fixups fail is zeroed and still returns true; without its signature DecodeRecord
// refuses it. False means that the runs do not reach the record or the read fell short.
bool TVolume::ReadRecordViaFs(uint64_t n, uint8_t* dest) {
  const uint32_t r = RecordSize();
  if (!ReadRunsData(FullRuns, n * r, dest, r)) return false;
  if (std::memcmp(dest, "FILE", 4) == 0 && !ApplyUpdateSequence(dest, r, Data.BytesPerSector))
    std::memset(dest, 0, r);
  return true;
}

}  // namespace tarvelo
