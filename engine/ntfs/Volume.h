#pragma once
// An NTFS volume opened for reading: a block device or an image file. Knows the geometry from
// the boot sector and $MFT's complete run list, and reads records and attribute data by runs.
#include <cstdint>
#include <string>
#include <vector>

#include "FileEntry.h"
#include "VolumeData.h"
#include "platform/File.h"

namespace tarvelo {

// The boot sector's geometry as volume data. Returns why the sector is not that of a usable
// NTFS volume, empty when it is.
std::string ParseNtfsBootSector(const uint8_t* sector, size_t size, TVolumeData& data);
// Why a run list of $MFT cannot be right for the volume (a run outside it, two runs sharing
// clusters; for the whole list also fewer records than the valid length gives), empty when it
// can.
std::string ValidateMftRuns(const std::vector<TDataRun>& runs, const TVolumeData& data, bool wholeMft);
// The file system's volume data reply (96 bytes); false when its geometry is not plausible.
bool ParseVolumeDataReply(const uint8_t* reply, size_t size, TVolumeData& data);
// The file system's reply for record n (8-byte reference, 4-byte length, the record) into the
// r bytes at dest: the record, or zeros when the reply is for another record.
constexpr size_t FileRecordReplyHead = 12;
bool TakeFileRecordReply(const uint8_t* reply, size_t size, uint64_t n, uint8_t* dest, uint32_t r);

class TVolume {
public:
  // Opens the volume, reads $MFT (record 0) with its runs and, with loadCaseTable, loads the
  // volume's $UpCase into UpcaseTable; raises the open errors. `name` is what the messages
  // call the volume.
  TVolume(const std::string& path, const std::string& name, TVolumeData& data, TMFT_RECORD& mftRecord,
          bool loadCaseTable = true);

  uint32_t ClusterSize() const { return Data.BytesPerCluster; }
  uint32_t RecordSize() const { return Data.BytesPerFileRecordSegment; }
  // $MFT's runs from record 0 and every one of its extension records.
  const std::vector<TDataRun>& FullMftRuns() const { return FullRuns; }

  // Reads up to count bytes at a volume offset; the bytes read.
  size_t ReadAt(uint64_t offset, void* dest, size_t count) { return File.ReadAt(offset, dest, count); }
  // Why the last ReadAt came back short: the system's error, or the end of the volume.
  std::string ShortReadReason() const;
  // Reads exactly count bytes at offset; raises "Could not read <what> at byte N: <reason>".
  void ReadExactly(uint64_t offset, uint8_t* dest, size_t count, const char* what);
  // ReadExactly for several threads at once (and beside the calls above on another thread).
  void ReadExactlyShared(uint64_t offset, uint8_t* dest, size_t count, const char* what);
  // What was opened (the device or image file), so that nothing is written over it.
  TFileStatus SourceStatus() const { return File.Status(); }
  uint64_t SourceSize() const { return File.Size(); }
  // Record n, fixups applied: from the file system where it gives single records, else through
  // the complete run list; false when the runs do not hold it, raises when it cannot be read.
  bool ReadRecordViaFs(uint64_t n, uint8_t* dest);
  // The attribute data that record's runs describe, up to limit bytes or its Size; false when
  // the runs end before, raises when a read fails. `what` names the data in the error.
  bool ReadDataRange(const TMFT_RECORD& record, uint8_t* dest, uint64_t limit, const char* what);

private:
  void ReadFirstRecords(TMFT_RECORD& mftRecord, bool loadCaseTable);
  void CheckMftRuns(const std::vector<TDataRun>& runs, bool wholeMft) const;
  void CollectFullRuns(const std::vector<TDataRun>& baseRuns, std::vector<TAttrListEntry> list, const uint8_t* record0,
                       uint32_t size);
  void LoadUpcase(const std::vector<uint8_t>& firstRecords, const TMFT_RECORD& mftRecord);
  // count bytes from `position` of the data the runs describe; false when the runs end first.
  bool ReadRunsData(const std::vector<TDataRun>& runs, uint64_t position, uint8_t* dest, uint64_t count,
                    const char* what);

  TReadOnlyFile File;
  TVolumeData& Data;
  std::vector<TDataRun> FullRuns;
  enum class TFsRecords { Unknown, Work, Unsupported } FsRecords = TFsRecords::Unknown;
  std::vector<uint8_t> FsReply;
};

}  // namespace tarvelo
