// Reads arbitrary bytes as an ncdu export, then runs what a client does with the table and
// writes it out again. What the export writes must read back as the same table.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "NcduExport.h"
#include "ScanEngine.h"
#include "TreeOrder.h"

using namespace tarvelo;

namespace {

// The descriptor is reused for every input, so it is emptied first, or the tail of a longer
// earlier input would remain. Null means the bytes could not be stored; a failed scan still
// returns an engine, and the caller checks its Failed.
std::unique_ptr<TNTFS_FILES> Import(int fd, const void* data, size_t size) {
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return nullptr;
  auto engine = TNTFS_FILES::CreateForNcdu("/proc/self/fd/" + std::to_string(fd));
  engine->Scan();
  engine->ComputeTotals(false);
  return engine;
}

bool SameTotals(const TFileEntry* a, const TFileEntry* b) {
  return a->TotalSize() == b->TotalSize() && a->TotalFiles() == b->TotalFiles() &&
         a->TotalFolders() == b->TotalFolders();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = ::memfd_create("export", 0);
  static const int againFd = ::memfd_create("again", 0);
  if (fd < 0 || againFd < 0) return 0;
  auto engine = Import(fd, data, size);
  if (!engine) return 0;
  size_t length = 0;
  if (!engine->Failed && !engine->Entries.empty()) {
    for (const TFileEntry* e : engine->Entries) length += engine->FullPath(e).size();
    char* text = nullptr;
    size_t textSize = 0;
    std::FILE* out = ::open_memstream(&text, &textSize);
    if (!out) return 0;
    const bool written = WriteNcduExport(*engine, out, {"fuzz", 0});
    // open_memstream brings text and textSize up to date on a flush or close, so they are read
    // only after this.
    std::fclose(out);
    if (written) {
      auto again = Import(againFd, text, textSize);
      // The sizes are compared before front() is called: the first table is not empty here, so
      // equal sizes make both calls valid.
      if (again && (again->Failed || again->Entries.size() != engine->Entries.size() ||
                    !SameTotals(again->Entries.front(), engine->Entries.front()) ||
                    again->TotalsSaturated != engine->TotalsSaturated)) {
        std::fprintf(stderr, "the export does not read back: %s\n", again->ErrorMessage.c_str());
        std::abort();
      }
    }
    std::free(text);
  }
  // Runs for failed imports too, and last, so that the export and the comparison above see the
  // order the import left.
  SortTreeOrder(engine->Entries);
  return length == 1 ? 1 : 0;
}
