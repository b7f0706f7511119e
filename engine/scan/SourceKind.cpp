/*
 * Finds out what a source path holds and makes the engine for it. DetectSourceKind goes by file
 * status and, for regular files, by the first bytes; CreateEngine calls it when the kind is left
 * open, then passes on the exclusions in the way that kind needs.
 */
#include "SourceKind.h"

#include <cstring>

#include "Exclusions.h"
#include "NcduImport.h"
#include "NtfsLayout.h"
#include "TextConv.h"
#include "platform/File.h"
#include "platform/FileStatus.h"

namespace tarvelo {

TSourceKind DetectSourceKind(const std::string& source) {
  const TFileStatus status = StatPath(source);
  switch (status.Kind) {
    case TFileKind::Folder: return TSourceKind::Folder;
    case TFileKind::BlockDevice: return TSourceKind::Volume;
    case TFileKind::RegularFile: break;
    case TFileKind::None: throw TEngineError("Cannot open " + source + ": " + status.Error);
    default:
      throw TEngineError(source + " is " + FileKindText(status.Kind) + ", not a folder, a file or a block device");
  }
  TReadOnlyFile file;
  if (!file.Open(source)) throw TEngineError("Cannot open " + source + ": " + file.Error());
  char head[64] = {};
  const size_t got = file.ReadAt(0, head, sizeof head);
  // The read may return fewer bytes than asked for, so the length is checked before the field is
  // compared.
  if (got >= ntfs::boot::OemId + 8 && std::memcmp(head + ntfs::boot::OemId, "NTFS    ", 8) == 0)
    return TSourceKind::Volume;
  if (LooksLikeNcduExport(head, got)) return TSourceKind::Ncdu;
  return TSourceKind::Dump;
}

std::unique_ptr<TNTFS_FILES> CreateEngine(const std::string& source, TSourceKind kind, const TScanOptions& options) {
  if (kind == TSourceKind::Detect) kind = DetectSourceKind(source);
  std::unique_ptr<TNTFS_FILES> engine;
  switch (kind) {
    case TSourceKind::Dump: engine = TNTFS_FILES::CreateForFile(source); break;
    case TSourceKind::Volume: engine = TNTFS_FILES::CreateForDrive(source); break;
    case TSourceKind::Ncdu: engine = TNTFS_FILES::CreateForNcdu(source); break;
    case TSourceKind::Folder:
    // Detect was replaced above by a definite kind; the label just completes the switch.
    case TSourceKind::Detect:
      return TNTFS_FILES::CreateForFolder(ToUtf16(source), options.StayOnFileSystem,
                                          ExclusionPatterns(options.Exclude));
  }
  // Folder scans have returned already with their patterns, so these are applied only to tables
  // filled whole.
  engine->ExcludeAfterScan = ExclusionPatterns(options.Exclude);
  return engine;
}

}  // namespace tarvelo
