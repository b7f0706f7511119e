// Scans arbitrary bytes as an MFT dump, then runs what a client does with the table.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "ScanEngine.h"
#include "TreeOrder.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = ::memfd_create("dump", 0);
  if (fd < 0) return 0;
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  auto engine = TNTFS_FILES::CreateForFile("/proc/self/fd/" + std::to_string(fd));
  engine->Scan();
  engine->ComputeTotals(false);
  SortTreeOrder(engine->Entries);
  size_t length = 0;
  for (const TFileEntry* e : engine->Entries) length += engine->FullPath(e).size();
  SortTreeNames(engine->Entries);
  return length == 1 ? 1 : 0;
}
