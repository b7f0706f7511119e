#pragma once
// What a source path is, and the engine that reads it: a folder is scanned by listing, a block
// device or a file that starts with an NTFS boot sector is read as a volume, a file that starts
// with "[N," is an ncdu export (of any major version N, so that the import can name a version
// it does not read), any other regular file an MFT dump.
#include <memory>
#include <string>

#include "ScanEngine.h"
#include "ScanOptions.h"

namespace tarvelo {

// Classifies by the file's status first, then by its first bytes. Raises TEngineError for a
// path that cannot be read, and for anything but a folder, a regular file or a block device
// (a FIFO, a character device such as /dev/zero, a socket).
TSourceKind DetectSourceKind(const std::string& source);

// The engine for source, as the given kind (Detect: as DetectSourceKind finds). Raises
// TEngineError when the source cannot be opened as that kind. options: what the scan leaves out.
std::unique_ptr<TNTFS_FILES> CreateEngine(const std::string& source, TSourceKind kind,
                                          const TScanOptions& options = {});

}  // namespace tarvelo
