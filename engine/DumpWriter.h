#pragma once
// Copies the MFT of an opened volume into a dump file: the bytes of $MFT's data stream in the
// order of its virtual clusters, exactly as long as the stream.
#include <cstdio>
#include <string>

#include "FileTable.h"

namespace tarvelo {

// The engine must have been made by CreateForDrive and not have scanned yet. Raises
// TEngineError when the volume cannot be read or the stream cannot be written.
void DumpMftData(TNTFS_FILES& engine, std::FILE* out);

// The dump command: the volume's MFT into `target`, replaced only when the whole dump has been
// written (see TSafeWriter). Raises TEngineError when the volume cannot be opened or read or
// the file cannot be written; the target is then as it was.
void DumpMftFile(const std::string& volume, const std::string& target);

}  // namespace tarvelo
