#include "SourceKind.h"

#include <cstring>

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
  if (got >= ntfs::boot::OemId + 8 && std::memcmp(head + ntfs::boot::OemId, "NTFS    ", 8) == 0)
    return TSourceKind::Volume;
  if (LooksLikeNcduExport(head, got)) return TSourceKind::Ncdu;
  return TSourceKind::Dump;
}

std::unique_ptr<TNTFS_FILES> CreateEngine(const std::string& source, TSourceKind kind, bool stayOnFileSystem) {
  if (kind == TSourceKind::Detect) kind = DetectSourceKind(source);
  switch (kind) {
    case TSourceKind::Dump: return TNTFS_FILES::CreateForFile(source);
    case TSourceKind::Volume: return TNTFS_FILES::CreateForDrive(source);
    case TSourceKind::Ncdu: return TNTFS_FILES::CreateForNcdu(source);
    case TSourceKind::Folder:
    case TSourceKind::Detect: break;
  }
  return TNTFS_FILES::CreateForFolder(ToUtf16(source), stayOnFileSystem);
}

}  // namespace tarvelo
