// Feeds arbitrary bytes to the record decoder: it must never read or write outside them.
#include <cstdint>
#include <cstring>
#include <memory>

#include "RecordDecoder.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the layout; the rest is the record, in a buffer of exactly its size.
  const uint8_t mode = data[0];
  ++data, --size;
  std::unique_ptr<uint8_t[]> record(new uint8_t[size]);
  std::memcpy(record.get(), data, size);
  TDecodeContext context;
  context.RecordSize = (mode & 1) ? 4096 : 1024;
  context.SectorSize = (mode & 2) ? 4096 : 512;
  context.SingleRecordMode = mode & 4;
  static TMFT_RECORD entry;
  static TExtraNames extra;
  DecodeRecord(context, record.get(), size, 42, entry, mode & 8, mode & 16, extra);
  return 0;
}
