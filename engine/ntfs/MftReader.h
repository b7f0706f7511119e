#pragma once
// Where an MFT scan reads its records from: a dump file or a volume.
#include <cstdint>

namespace tarvelo {

class TMftReader {
public:
  virtual ~TMftReader() = default;

  // How many records the source can hold at most (its size in records), whatever its MFT
  // claims: what is worth reserving room for.
  virtual uint64_t RecordsAtMost() const = 0;

  // Records that can be read in one piece starting at record q. 0 means that q has to be fetched
  // on its own with ReadSingle; a source may then switch the scan to single-record mode.
  virtual uint64_t PieceLeft(uint64_t q, bool& singleRecordMode) = 0;
  // Reads count records from q (as prepared by PieceLeft) into dest; raises on a failed read.
  virtual void ReadPiece(uint64_t q, uint64_t count, uint8_t* dest) = 0;
  // Fetches record q with its fixups already applied; raises "ReadMFTRecord failed!".
  virtual void ReadSingle(uint64_t q, uint8_t* dest) = 0;
};

}  // namespace tarvelo
