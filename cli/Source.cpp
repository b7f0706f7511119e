/*
 * Chooses the engine for a source: CreateEngine takes the kind it is given, or asks
 * DetectSourceKind to look at the path first.
 */
#include "Source.h"

#include <sys/stat.h>

#include <cstring>

#include "TextConv.h"
#include "platform/File.h"

namespace tarvelo::cli {

TSourceKind DetectSourceKind(const std::string& source) {
  struct stat st;
  if (::stat(source.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return TSourceKind::Folder;
    if (S_ISBLK(st.st_mode)) return TSourceKind::Volume;
  }
  TReadOnlyFile file;
  // Eleven bytes reach just past the eight-byte NTFS name at offset 3 of a boot sector. A source
  // that can't be opened, or is shorter than this, ends up as Dump without an error here.
  char boot[11] = {};
  if (file.Open(source) && file.ReadAt(0, boot, sizeof boot) == sizeof boot &&
      std::memcmp(boot + 3, "NTFS    ", 8) == 0)
    return TSourceKind::Volume;
  return TSourceKind::Dump;
}

std::unique_ptr<TNTFS_FILES> CreateEngine(const std::string& source, TSourceKind kind) {
  if (kind == TSourceKind::Detect) kind = DetectSourceKind(source);
  switch (kind) {
    case TSourceKind::Dump:
      return TNTFS_FILES::CreateForFile(source);
    case TSourceKind::Volume:
      return TNTFS_FILES::CreateForDrive(source);
    case TSourceKind::Folder:
    case TSourceKind::Detect:
      break;
  }
  return TNTFS_FILES::CreateForFolder(ToUtf16(source));
}

}  // namespace tarvelo::cli
