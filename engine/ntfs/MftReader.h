#pragma once
// Where an MFT scan reads its records from: a dump file or a volume.
#include <cstdint>

namespace tarvelo {

// Records that lie one after the other in the source: how many, and the byte offset of the first.
struct TMftPiece {
  uint64_t Left = 0;
  uint64_t Offset = 0;
};

class TMftReader {
public:
  virtual ~TMftReader() = default;

  // How many records the source can hold at most (its size in records), whatever its MFT
  // claims: what is worth reserving room for.
  virtual uint64_t RecordsAtMost() const = 0;

  // The records that can be read in one piece starting at record q. Left 0 means that q has to
  // be fetched on its own with ReadSingle; a source may then switch the scan to single-record
  // mode. Called by the thread that runs the scan.
  virtual TMftPiece PieceAt(uint64_t q, bool& singleRecordMode) = 0;
  // Reads count records at offset (of a piece of PieceAt) into dest; raises on a failed read.
  // Several threads may read at once, also while the scan's thread runs ReadSingle.
  virtual void ReadPiece(uint64_t offset, uint64_t count, uint8_t* dest) = 0;
  // Fetches record q with its fixups already applied; raises "ReadMFTRecord failed!". Called by
  // the thread that runs the scan.
  virtual void ReadSingle(uint64_t q, uint8_t* dest) = 0;
};

}  // namespace tarvelo
