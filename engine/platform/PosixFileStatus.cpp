/*
 * Turns stat results into TFileStatus, for a path here and for an open descriptor elsewhere in the
 * platform layer, so both are classified alike. Links are followed, so a status describes the
 * target.
 */
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>

#include "FileStatus.h"
#include "PosixStatus.h"
#include "OsError.h"

namespace tarvelo {

TFileStatus StatusOf(const struct stat& st) {
  TFileStatus status;
  status.Kind = S_ISDIR(st.st_mode)    ? TFileKind::Folder
                : S_ISREG(st.st_mode)  ? TFileKind::RegularFile
                : S_ISBLK(st.st_mode)  ? TFileKind::BlockDevice
                : S_ISCHR(st.st_mode)  ? TFileKind::CharacterDevice
                : S_ISFIFO(st.st_mode) ? TFileKind::Fifo
                : S_ISSOCK(st.st_mode) ? TFileKind::Socket
                                       : TFileKind::Other;
  // Other kinds report 0, whatever stat says.
  status.Size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  status.Permissions = st.st_mode & 07777;
  status.Device = st.st_dev;
  status.Inode = st.st_ino;
  if (S_ISBLK(st.st_mode)) {
    // st_dev names the file system that holds the device node; st_rdev names the device itself.
    status.DeviceMajor = major(st.st_rdev);
    status.DeviceMinor = minor(st.st_rdev);
  }
  return status;
}

TFileStatus StatPath(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    TFileStatus status;
    // Kind keeps its default here; Error tells why.
    status.Error = TOsError::Last().Text();
    return status;
  }
  return StatusOf(st);
}

// A path that cannot be resolved comes back as given.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? resolved : path;
}

}  // namespace tarvelo
