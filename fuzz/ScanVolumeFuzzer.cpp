// Opens arbitrary bytes as an NTFS volume (boot sector, $MFT's record and runs, its extension
// records and attribute list, $UpCase), copies its MFT as the dump command does, scans it and
// runs what a client does with the table. The input is the start of the volume; the rest of
// it, up to a fixed size, reads as zeros.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "DumpWriter.h"
#include "ScanEngine.h"
#include "TreeOrder.h"
#include "Upcase.h"

using namespace tarvelo;

namespace {
constexpr off_t VolumeBytes = off_t(8) << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = ::memfd_create("volume", 0);
  static std::FILE* const sink = std::fopen("/dev/null", "wb");
  if (fd < 0 || !sink) return 0;
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size) ||
      ::ftruncate(fd, std::max<off_t>(VolumeBytes, off_t(size))) != 0)
    return 0;
  size_t length = 0;
  try {
    auto engine = TNTFS_FILES::CreateForDrive("/proc/self/fd/" + std::to_string(fd));
    try {
      DumpMftData(*engine->SourceAs<TMftScan>(), sink);
    } catch (const TEngineError&) {
    }
    engine->Scan();
    engine->ComputeTotals(false);
    SortTreeOrder(engine->Entries);
    for (const TFileEntry* e : engine->Entries) length += engine->FullPath(e).size();
    SortTreeNames(engine->Entries);
  } catch (const TEngineError&) {
  }
  SetDefaultUpcaseTable();  // every input starts from the same case table
  return length == 1 ? 1 : 0;
}
