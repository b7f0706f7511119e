// Reads arbitrary bytes as an ncdu export, then runs what a client does with the table and
// writes it out again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "FileTable.h"
#include "NcduExport.h"
#include "TreeOrder.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = ::memfd_create("export", 0);
  static std::FILE* sink = std::fopen("/dev/null", "wb");
  if (fd < 0 || !sink) return 0;
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  auto engine = TNTFS_FILES::CreateForNcdu("/proc/self/fd/" + std::to_string(fd));
  engine->Scan();
  engine->ComputeTotals(false);
  size_t length = 0;
  if (!engine->Failed && !engine->Entries.empty()) {
    for (const TFileEntry* e : engine->Entries) length += engine->FullPath(e).size();
    WriteNcduExport(*engine, sink, {"fuzz", 0});
  }
  SortTreeOrder(engine->Entries);
  return length == 1 ? 1 : 0;
}
