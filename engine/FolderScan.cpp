// Folder scans by directory listing.
#include "FileTable.h"

namespace tarvelo {

// Only records the settings and reads nothing; the path becomes the root's name, while SourcePath
// stays empty.
std::unique_ptr<TNTFS_FILES> TNTFS_FILES::CreateForFolder(const std::u16string& path) {
  std::unique_ptr<TNTFS_FILES> engine(new TNTFS_FILES());
  engine->IsFolderScan = true;
  engine->SourcePath.clear();
  engine->RootName = path;
  engine->PathSeparator = u'/';
  return engine;
}

void TNTFS_FILES::StartFolderScan() { throw TEngineError("Folder scans are not built yet"); }

}  // namespace tarvelo
