/*
 * Formats table entries as text lines and streams them to an open file, sorted by tree name.
 */
#include "Export.h"

#include "TextConv.h"
#include "TreeOrder.h"

namespace tarvelo {

std::string FileListLine(const TFileTable& table, const TFileEntry* e, uint64_t position) {
  // Room for two 16-digit numbers, a position of up to 20 digits and the flag.
  char head[64];
  std::snprintf(head, sizeof head, "%16llX %16llX %12llu %d ",
                static_cast<unsigned long long>(e->ParentRef() & RecordNumberMask),
                static_cast<unsigned long long>(e->RecordNumber()), static_cast<unsigned long long>(position),
                e->Flags & FlagDirectory);
  std::string line = head;
  AppendUtf8(line, table.FullPath(e));
  line += "\r\n";
  return line;
}

bool WriteFileList(const TFileTable& table, std::FILE* out, const std::function<void(int percent)>& progress) {
  // A copy: the file view's builds walk the table's own list on another thread meanwhile.
  TEntryList entries = table.Entries;
  SortTreeNames(entries);
  const uint64_t count = entries.size();
  for (uint64_t i = 0; i < count; ++i) {
    // With 2500 entries this reports 0, 40 and 80: 100 is never reached, and an empty table
    // reports nothing.
    if (progress && i % 1000 == 0) progress(static_cast<int>(100.0 * i / count));
    const std::string line = FileListLine(table, entries[i], i);
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) return false;
  }
  // A full disk may show only when the buffered bytes are flushed.
  return std::fflush(out) == 0;
}

}  // namespace tarvelo
