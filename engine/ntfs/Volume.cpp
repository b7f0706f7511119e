#include "Volume.h"

#include <algorithm>
#include <cstddef>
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
constexpr uint64_t MaxClusterBytes = uint64_t(2) << 20;
constexpr uint64_t MaxRecordBytes = 65536;

bool PowerOfTwo(uint64_t v) { return v && !(v & (v - 1)); }

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// Sectors per cluster from the boot sector's byte: a count up to 0x80, above it the negative
// exponent of a power of two. 0 when the byte gives no valid cluster for that sector size.
uint64_t SectorsPerCluster(uint8_t field, uint32_t sectorSize) {
  if (field == 0) return 0;
  if (field <= 0x80) return PowerOfTwo(field) ? field : 0;
  const unsigned shift = 256 - field;  // 1 to 127
  if (shift > 31 || (uint64_t(sectorSize) << shift) > MaxClusterBytes) return 0;
  return uint64_t(1) << shift;
}

// Record size from the clusters-per-record byte: a cluster count when positive, else 2^-value
// bytes. 0 when it gives no valid size.
uint64_t RecordBytes(int8_t field, uint64_t clusterSize) {
  if (field > 0) return clusterSize * uint64_t(field);
  if (field < 0 && -field <= 16) return uint64_t(1) << -field;
  return 0;
}

[[noreturn]] void RaiseShortRead(const char* what, uint64_t at, const std::string& error, uint64_t volumeSize) {
  throw TEngineError(std::string("Could not read ") + what + " at byte " + std::to_string(at) + ": " +
                     (error.empty() ? "the volume ends at byte " + std::to_string(volumeSize) : error));
}

}  // namespace

std::string ParseNtfsBootSector(const uint8_t* sector, size_t size, TVolumeData& d) {
  const TBytes b(sector, size);
  const uint8_t* oem = b.At(ntfs::boot::OemId, 8);
  if (!oem || std::memcmp(oem, "NTFS    ", 8) != 0) return "not an NTFS file system";
  uint16_t sectorSize = 0;
  uint8_t clusterField = 0, recordField = 0;
  uint64_t totalSectors = 0, mftCluster = 0;
  if (!b.Get(ntfs::boot::BytesPerSector, sectorSize) || !b.Get(ntfs::boot::SectorsPerCluster, clusterField) ||
      !b.Get(ntfs::boot::ClustersPerRecord, recordField) || !b.Get(ntfs::boot::TotalSectors, totalSectors) ||
      !b.Get(ntfs::boot::MftCluster, mftCluster))
    return "the boot sector is incomplete";
  if (!PowerOfTwo(sectorSize) || sectorSize < 256 || sectorSize > 4096)
    return "the boot sector's bytes per sector (" + std::to_string(sectorSize) +
           ") is not a power of two from 256 to 4096";
  const uint64_t sectorsPerCluster = SectorsPerCluster(clusterField, sectorSize);
  if (!sectorsPerCluster)
    return "the boot sector's sectors per cluster (" + Hex(clusterField) +
           ") gives no cluster size from one sector to 2 MiB";
  const uint64_t clusterSize = sectorSize * sectorsPerCluster;
  const uint64_t recordSize = RecordBytes(static_cast<int8_t>(recordField), clusterSize);
  if (!PowerOfTwo(recordSize) || recordSize < sectorSize || recordSize > MaxRecordBytes)
    return "the boot sector's clusters per MFT record (" + Hex(recordField) +
           ") gives no record size from one sector to 64 KiB";
  if (totalSectors == 0) return "the boot sector gives the volume no sectors";
  if (totalSectors > UINT64_MAX / sectorSize) return "the boot sector's sector count is too large";
  const uint64_t totalClusters = totalSectors / sectorsPerCluster;
  if (mftCluster >= totalClusters)
    return "the MFT's first cluster (" + std::to_string(mftCluster) + ") lies outside the volume of " +
           std::to_string(totalClusters) + " clusters";
  d = {};
  b.Get(ntfs::boot::SerialNumber, d.VolumeSerialNumber);
  b.Get(ntfs::boot::MftMirrorCluster, d.Mft2StartLcn);
  d.NumberSectors = totalSectors;
  d.TotalClusters = totalClusters;
  d.BytesPerSector = sectorSize;
  d.BytesPerCluster = static_cast<uint32_t>(clusterSize);
  d.BytesPerFileRecordSegment = static_cast<uint32_t>(recordSize);
  d.ClustersPerFileRecordSegment = static_cast<uint32_t>(recordSize / clusterSize);
  d.MftStartLcn = mftCluster;
  return {};
}

bool ParseVolumeDataReply(const uint8_t* reply, size_t size, TVolumeData& data) {
  static_assert(sizeof(TVolumeData) == 96 && offsetof(TVolumeData, BytesPerSector) == 40 &&
                offsetof(TVolumeData, MftValidDataLength) == 56);
  if (size < sizeof data) return false;
  TVolumeData d;
  std::memcpy(&d, reply, sizeof d);
  const uint64_t sector = d.BytesPerSector, cluster = d.BytesPerCluster, record = d.BytesPerFileRecordSegment;
  if (!PowerOfTwo(sector) || sector < 256 || sector > 4096 || !PowerOfTwo(cluster) || cluster < sector ||
      cluster > MaxClusterBytes || !PowerOfTwo(record) || record < sector || record > MaxRecordBytes ||
      d.MftStartLcn >= d.TotalClusters)
    return false;
  data = d;
  return true;
}

bool TakeFileRecordReply(const uint8_t* reply, size_t size, uint64_t n, uint8_t* dest, uint32_t r) {
  uint64_t reference = 0;
  uint32_t length = 0;
  if (size < FileRecordReplyHead) return false;
  std::memcpy(&reference, reply, 8);
  std::memcpy(&length, reply + 8, 4);
  // The file system answers with the nearest lower record in use when n is not in use: that
  // one must not be taken for n.
  std::memset(dest, 0, r);
  if ((reference & RecordNumberMask) == n)
    std::memcpy(dest, reply + FileRecordReplyHead, std::min<size_t>({length, r, size - FileRecordReplyHead}));
  return true;
}

std::string ValidateMftRuns(const std::vector<TDataRun>& runs, const TVolumeData& d, bool wholeMft) {
  struct TExtent {
    uint64_t First, Length;
    size_t Index;
  };
  std::vector<TExtent> extents;
  extents.reserve(runs.size());
  uint64_t lcn = 0, covered = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const TDataRun& run = runs[i];
    const std::string which = "run " + std::to_string(i + 1);
    if (run.Relative) {
      const int64_t delta = run.Offset;
      if ((delta < 0 && uint64_t(-(delta + 1)) + 1 > lcn) || (delta > 0 && uint64_t(delta) > d.TotalClusters - lcn))
        return which + " starts outside the volume";
      lcn += static_cast<uint64_t>(delta);
    } else {
      if (run.Offset < 0) return which + " starts outside the volume";
      lcn = static_cast<uint64_t>(run.Offset);
    }
    if (run.Length == 0 || lcn >= d.TotalClusters || run.Length > d.TotalClusters - lcn)
      return which + " (" + std::to_string(run.Length) + " clusters from cluster " + std::to_string(lcn) +
             ") lies outside the volume of " + std::to_string(d.TotalClusters) + " clusters";
    extents.push_back({lcn, run.Length, i});
    covered += run.Length;                 // no overflow: each run lies inside the volume, none overlap
    if (covered > d.TotalClusters) break;  // overlaps, found below
  }
  std::sort(extents.begin(), extents.end(), [](const TExtent& a, const TExtent& b) { return a.First < b.First; });
  for (size_t i = 1; i < extents.size(); ++i)
    if (extents[i].First - extents[i - 1].First < extents[i - 1].Length)
      return "runs " + std::to_string(std::min(extents[i - 1].Index, extents[i].Index) + 1) + " and " +
             std::to_string(std::max(extents[i - 1].Index, extents[i].Index) + 1) + " overlap";
  const uint64_t records = covered * d.BytesPerCluster / d.BytesPerFileRecordSegment;
  if (wholeMft && records < d.MftValidDataLength / d.BytesPerFileRecordSegment)
    return "its runs hold " + std::to_string(records) + " records of the " +
           std::to_string(d.MftValidDataLength / d.BytesPerFileRecordSegment) + " that its valid length gives";
  return {};
}

TVolume::TVolume(const std::string& path, const std::string& name, TVolumeData& data, TMFT_RECORD& mftRecord,
                 bool loadCaseTable)
    : Data(data) {
  if (!File.Open(path)) throw TEngineError("Could not open volume " + name + ", Error: " + File.Error());
  // The file system's own volume data where it gives them (Windows NTFS; wine and Linux do not).
  uint8_t reply[sizeof(TVolumeData)];
  if (!File.QueryNtfsVolumeData(reply, sizeof reply) || !ParseVolumeDataReply(reply, sizeof reply, Data)) {
    uint8_t boot[ntfs::boot::Size];
    const size_t got = File.ReadAt(0, boot, sizeof boot);
    const std::string reason = got != sizeof boot
                                   ? (File.Error().empty() ? "the volume is shorter than a boot sector" : File.Error())
                                   : ParseNtfsBootSector(boot, sizeof boot, Data);
    if (!reason.empty()) throw TEngineError("Could not get volume data for " + name + ", Error: " + reason);
  }
  ReadFirstRecords(mftRecord, loadCaseTable);
}

std::string TVolume::ShortReadReason() const {
  return File.Error().empty() ? "the volume ends at byte " + std::to_string(File.Size()) : File.Error();
}

void TVolume::ReadExactly(uint64_t offset, uint8_t* dest, size_t count, const char* what) {
  const size_t got = File.ReadAt(offset, dest, count);
  if (got != count) RaiseShortRead(what, offset + got, File.Error(), File.Size());
}

void TVolume::ReadExactlyShared(uint64_t offset, uint8_t* dest, size_t count, const char* what) {
  std::string error;
  const size_t got = File.ReadShared(offset, dest, count, error);
  if (got != count) RaiseShortRead(what, offset + got, error, File.Size());
}

void TVolume::ReadFirstRecords(TMFT_RECORD& mftRecord, bool loadCaseTable) {
  // Records 0 to 15 always lie in the MFT's first run.
  const uint32_t r = RecordSize();
  const size_t firstCount = ntfs::records::LastInFirstBatch + 1;
  std::vector<uint8_t> first(firstCount * r, 0);
  ReadExactly(Data.MftStartLcn * Data.BytesPerCluster, first.data(), first.size(), "the MFT");
  const TDecodeContext context{r, Data.BytesPerSector, false};
  TExtraNames extra;
  if (!DecodeRecord(context, first.data(), r, ntfs::records::Mft, mftRecord, true, true, extra))
    throw TEngineError("Could not decode first MFT record!");
  Data.MftValidDataLength = mftRecord.ValidDataLength;
  const std::vector<TDataRun> baseRuns = mftRecord.Runs;
  // The MFT's further runs in its extension records 1 to 15, which lie in the buffer too.
  for (const TAttrListEntry& a : mftRecord.AttrList) {
    const uint64_t ref = a.RecordRef & RecordNumberMask;
    if (a.TypeCode != ntfs::type::Data || ref < 1 || ref > ntfs::records::LastInFirstBatch) continue;
    TMFT_RECORD extension;
    if (!DecodeRecord(context, first.data() + ref * r, r, ref, extension, true, true, extra))
      throw TEngineError("Could not decode MFT record " + std::to_string(ref) +
                         ", which holds part of the MFT's run list");
    // Their first run keeps Relative 0: it restarts from an absolute cluster.
    mftRecord.Runs.insert(mftRecord.Runs.end(), extension.Runs.begin(), extension.Runs.end());
  }
  // The runs that batches are read by may stop early (the rest is read through the full list,
  // which must hold the whole MFT).
  CheckMftRuns(mftRecord.Runs, false);
  CollectFullRuns(baseRuns, mftRecord.AttrList, first.data(), r);
  CheckMftRuns(FullRuns, true);
  if (loadCaseTable) LoadUpcase(first, mftRecord);
}

void TVolume::CheckMftRuns(const std::vector<TDataRun>& runs, bool wholeMft) const {
  if (const std::string reason = ValidateMftRuns(runs, Data, wholeMft); !reason.empty())
    throw TEngineError("The MFT's run list is corrupt: " + reason);
}

void TVolume::LoadUpcase(const std::vector<uint8_t>& firstRecords, const TMFT_RECORD& mftRecord) {
  const uint32_t r = RecordSize();
  std::vector<uint8_t> raw(r, 0);
  const TRunPosition at = RecordOffset(mftRecord.Runs, ntfs::records::UpCase, ClusterSize(), r);
  if (at.Covered) ReadExactly(at.Offset, raw.data(), r, "the MFT");
  else std::memcpy(raw.data(), firstRecords.data() + ntfs::records::UpCase * r, r);
  TMFT_RECORD upcase;
  TExtraNames extra;
  const TDecodeContext context{r, Data.BytesPerSector, false};
  if (!DecodeRecord(context, raw.data(), r, 0, upcase, true, true, extra))
    throw TEngineError("Could not decode first MFT Upcase record!");
  // Into a copy first: a table that cannot be read whole leaves the one in use as it was.
  std::vector<uint8_t> table(UpcaseTableBytes);
  for (size_t i = 0; i < 65536; ++i) std::memcpy(&table[2 * i], &UpcaseTable[i], 2);
  if (!ReadDataRange(upcase, table.data(), UpcaseTableBytes, "the volume's case table ($UpCase)"))
    throw TEngineError("Could not read the volume's case table ($UpCase): its runs do not hold its data");
  for (size_t i = 0; i < 65536; ++i) UpcaseTable[i] = char16_t(table[2 * i] | (table[2 * i + 1] << 8));
}

bool TVolume::ReadDataRange(const TMFT_RECORD& record, uint8_t* dest, uint64_t limit, const char* what) {
  // Unit by unit of R bytes as far as the runs hold whole units, cluster by cluster where a unit
  // straddles two runs, never past the data's size.
  const uint64_t count = std::min(limit, record.Size());
  return ReadRunsData(record.Runs, 0, dest, count, what);
}

void TVolume::CollectFullRuns(const std::vector<TDataRun>& baseRuns, std::vector<TAttrListEntry> list,
                              const uint8_t* record0, uint32_t size) {
  // Record 0's own runs, then those of every extension record its attribute list names, in
  // the list's order (which is the order of their first clusters).
  FullRuns = baseRuns;
  const TBytes rec(record0, size);
  const uint64_t listAt = FindAttribute(record0, size, ntfs::type::AttributeList);
  uint8_t nonResident = 0;
  if (listAt && rec.Get(listAt + ntfs::attr::NonResident, nonResident) && nonResident) {
    // A non-resident list (ntfs-3g writes them even when small): read it through its runs.
    std::vector<TDataRun> listRuns;
    uint64_t bytes = 0;
    if (!rec.Get(listAt + ntfs::nonresident::DataSize, bytes) || bytes > MaxListBytes ||
        !DecodeAttributeRuns(record0, size, listAt, listRuns))
      throw TEngineError("The MFT's attribute list is corrupt");
    std::vector<uint8_t> value(bytes, 0);
    if (!ReadRunsData(listRuns, 0, value.data(), bytes, "the MFT's attribute list"))
      throw TEngineError("Could not read the MFT's attribute list: its runs do not hold its data");
    list.clear();
    if (!DecodeAttributeListValue(value.data(), value.size(), list))
      throw TEngineError("The MFT's attribute list is corrupt");
  }
  std::vector<uint8_t> raw(size);
  const TDecodeContext context{size, Data.BytesPerSector, true};
  for (const TAttrListEntry& a : list) {
    const uint64_t ref = a.RecordRef & RecordNumberMask;
    if (a.TypeCode != ntfs::type::Data || ref == ntfs::records::Mft) continue;
    TMFT_RECORD extension;
    TExtraNames extra;
    if (!ReadRecordViaFs(ref, raw.data()) ||
        !DecodeRecord(context, raw.data(), size, ref, extension, true, false, extra))
      throw TEngineError("Could not decode MFT record " + std::to_string(ref) +
                         ", which holds part of the MFT's run list");
    FullRuns.insert(FullRuns.end(), extension.Runs.begin(), extension.Runs.end());
  }
}

bool TVolume::ReadRunsData(const std::vector<TDataRun>& runs, uint64_t position, uint8_t* dest, uint64_t count,
                           const char* what) {
  const uint64_t c = ClusterSize();
  while (count > 0) {
    const TRunPosition at = ClusterOffset(runs, position / c, c);
    if (!at.Covered) return false;
    const uint64_t n = std::min(count, at.Left * c - position % c);
    ReadExactly(at.Offset + position % c, dest, n, what);
    position += n, dest += n, count -= n;
  }
  return true;
}

bool TVolume::ReadRecordViaFs(uint64_t n, uint8_t* dest) {
  const uint32_t r = RecordSize();
  // Through the file system where it answers; the first refusal means it never will.
  if (FsRecords != TFsRecords::Unsupported) {
    FsReply.resize(FileRecordReplyHead + size_t(r));
    if (File.QueryNtfsFileRecord(n, FsReply.data(), FsReply.size())) {
      FsRecords = TFsRecords::Work;
      return TakeFileRecordReply(FsReply.data(), FsReply.size(), n, dest, r);
    }
    if (FsRecords == TFsRecords::Unknown) FsRecords = TFsRecords::Unsupported;
  }
  if (n > UINT64_MAX / r || !ReadRunsData(FullRuns, n * r, dest, r, "the MFT")) return false;
  if (std::memcmp(dest, "FILE", 4) == 0 && !ApplyUpdateSequence(dest, r, Data.BytesPerSector)) std::memset(dest, 0, r);
  return true;
}

}  // namespace tarvelo
