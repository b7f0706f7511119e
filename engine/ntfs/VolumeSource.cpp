// NTFS volumes as scan sources: a block device, an NTFS image file or the mount point of a
// mounted NTFS volume. Batches are read where $MFT's runs place them; records the runs do not
// hold whole are fetched one by one through the complete run list.
#include <cstring>

#include "EngineError.h"
#include "MftScan.h"
#include "RunList.h"
#include "TextConv.h"
#include "Volume.h"
#include "platform/Paths.h"
#include "platform/VolumeLocation.h"

namespace tarvelo {

namespace {

class TVolumeReader final : public TMftReader {
public:
  TVolumeReader(const std::string& device, const std::string& name, TVolumeData& data, TMFT_RECORD& mft,
                bool loadCaseTable)
      : Volume(device, name, data, mft, loadCaseTable), Mft(mft) {}

  TVolume& OpenVolume() { return Volume; }

  uint64_t RecordsAtMost() const override { return Volume.SourceSize() / Volume.RecordSize(); }
  TMftPiece PieceAt(uint64_t q, bool& singleRecordMode) override {
    if (singleRecordMode) return {};
    const TRunPosition at = RecordOffset(Mft.Runs, q, Volume.ClusterSize(), Volume.RecordSize());
    if (!at.Covered) {
      singleRecordMode = true;  // for the rest of the scan
      return {};
    }
    return {at.Left, at.Offset};
  }
  // The pipeline never asks for records beyond the MFT's valid length: a short read is an error.
  void ReadPiece(uint64_t offset, uint64_t count, uint8_t* dest) override {
    Volume.ReadExactlyShared(offset, dest, count * Volume.RecordSize(), "the MFT");
  }
  void ReadSingle(uint64_t q, uint8_t* dest) override {
    if (!Volume.ReadRecordViaFs(q, dest)) throw TEngineError("ReadMFTRecord failed!");
  }

private:
  TVolume Volume;
  const TMFT_RECORD& Mft;
};

}  // namespace

std::unique_ptr<TMftScan> TMftScan::ForVolume(const std::string& path, bool loadCaseTable) {
  const std::optional<TVolumeLocation> found = LocateVolume(path);
  if (!found) throw TEngineError("Could not get volume data for " + path + ", Error: not the mount point of a volume");
  const TVolumeLocation& location = *found;
  const bool mounted = !location.MountPoint.empty();
  std::unique_ptr<TMftScan> scan(new TMftScan(TSourceKind::Volume, mounted ? LocalPathSeparator : u'\\'));
  scan->DriveLetter = 'C';
  if (mounted) {
    // Mounted: paths are those of the local file system, so they reach the files.
    scan->RootName = ToUtf16(location.MountPoint);
    scan->Mounted = true;
    scan->Root = TRootIdentity::Of(location.MountPoint);
  }
  auto reader =
      std::make_unique<TVolumeReader>(location.Device, path, scan->VolumeData, scan->MftRecord, loadCaseTable);
  scan->Volume = &reader->OpenVolume();
  scan->Reader = std::move(reader);
  return scan;
}

}  // namespace tarvelo
