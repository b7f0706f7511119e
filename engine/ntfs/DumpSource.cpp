// MFT dump files: the raw bytes of $MFT's data, 1024-byte records with 512-byte fixup strides.
#include <memory>

#include "EngineError.h"
#include "MftScan.h"
#include "platform/File.h"

namespace tarvelo {

namespace {
constexpr uint32_t DumpRecordSize = 1024;

class TDumpReader final : public TMftReader {
public:
  explicit TDumpReader(const std::string& path) {
    if (!File.Open(path)) throw TEngineError("Cannot open file \"" + path + "\": " + File.Error());
  }
  uint64_t Size() const { return File.Size(); }

  uint64_t RecordsAtMost() const override { return File.Size() / DumpRecordSize; }
  TMftPiece PieceAt(uint64_t q, bool&) override {
    const uint64_t records = File.Size() / DumpRecordSize;
    return {records > q ? records - q : 0, q * DumpRecordSize};
  }
  void ReadPiece(uint64_t offset, uint64_t count, uint8_t* dest) override {
    const size_t bytes = count * DumpRecordSize;
    std::string error;
    if (File.ReadShared(offset, dest, bytes, error) != bytes)
      throw TEngineError("Did not read correct number of bytes");
  }
  // A dump has no file system behind it: a record that cannot be read in a piece is missing.
  void ReadSingle(uint64_t q, uint8_t* dest) override { ReadPiece(q * DumpRecordSize, 1, dest); }

private:
  TReadOnlyFile File;
};
}  // namespace

std::unique_ptr<TMftScan> TMftScan::ForDump(const std::string& path) {
  auto reader = std::make_unique<TDumpReader>(path);
  std::unique_ptr<TMftScan> scan(new TMftScan(TSourceKind::Dump, u'\\'));
  scan->DriveLetter = 'C';
  scan->RootName = u"C:";
  scan->VolumeData = {};
  scan->VolumeData.BytesPerFileRecordSegment = DumpRecordSize;
  scan->VolumeData.BytesPerSector = 512;
  scan->VolumeData.MftValidDataLength = reader->Size();
  scan->Reader = std::move(reader);
  return scan;
}

}  // namespace tarvelo
