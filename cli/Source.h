#pragma once
// Which engine a SOURCE argument gets: a folder scan, an NTFS volume or image, or a dump file.
#include <memory>
#include <string>

#include "FileTable.h"
#include "Options.h"

namespace tarvelo::cli {

TSourceKind DetectSourceKind(const std::string& source);
// Raises TEngineError with a message for the user when the source cannot be opened.
std::unique_ptr<TNTFS_FILES> CreateEngine(const std::string& source, TSourceKind kind);

}  // namespace tarvelo::cli
