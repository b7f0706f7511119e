/*
 * Follows an existing target to its real file, then checks the folder that file lies in.
 */
#include <windows.h>

#include "FileStatus.h"
#include "WinText.h"
#include "WriteTarget.h"

namespace tarvelo {

TWriteTarget ResolveWriteTarget(const std::string& target) {
  TWriteTarget result{target, {}, {}};
  // Otherwise the given path stays.
  if (StatPath(target).Exists()) result.Path = RealPath(target);
  const std::string folder = FolderOfPath(result.Path);
  // A bare name lies in the current folder.
  const DWORD attributes = ::GetFileAttributesW(ExtendedPath(folder.empty() ? "." : folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) result.FolderError = TOsError::Last();
  else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) result.FolderError = TOsError(ERROR_DIRECTORY);
  return result;
}

}  // namespace tarvelo
