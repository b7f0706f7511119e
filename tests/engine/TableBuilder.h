#pragma once
// Builds file tables by hand for tests of totals, paths and orders.
#include <memory>
#include <string>

#include "ScanEngine.h"

namespace tarvelo::test {

class TTable {
public:
  TTable();
  // The engine behind the table (a dump engine on an empty file; nothing is scanned).
  TNTFS_FILES& Engine() { return *Files; }
  // Hands the engine over (to a window that owns its results); the table is done then.
  std::unique_ptr<TNTFS_FILES> Release() { return std::move(Files); }

  TFileEntry* Root(const std::u16string& name = u"C:");
  TFileEntry* Folder(TFileEntry* parent, const std::u16string& name, double modified = 1.0);
  TFileEntry* File(TFileEntry* parent, const std::u16string& name, uint64_t size, double modified = 1.0);

private:
  TFileEntry* Add(TFileEntry* parent, const std::u16string& name, bool folder, uint64_t size, double modified);
  std::unique_ptr<TNTFS_FILES> Files;
  uint64_t Next = 24;
};

}  // namespace tarvelo::test
