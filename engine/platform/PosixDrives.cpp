// The drives of a Linux system: the mount table, with the removable flag from /sys and the file
// system type and label from the udev database.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Drives.h"

namespace tarvelo {

namespace {

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(64 * 1024, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

std::string CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? resolved : std::string();
}

bool IsRemovableDisk(const std::string& sysPath) {
  if (sysPath.empty()) return false;
  // A partition's folder lies inside its disk's folder, which holds the flag.
  struct stat st;
  std::string disk = sysPath;
  if (::stat((sysPath + "/partition").c_str(), &st) == 0) disk = sysPath.substr(0, sysPath.rfind('/'));
  return ReadSmallFile(disk + "/removable").substr(0, 1) == "1";
}

// A mount point that is a file (a bind mount of one file over another) is no drive to scan.
// Asked without syncing or triggering an automount, so that a dead network mount answers from
// what is known; a mount point whose kind cannot be told stays in the list.
bool IsFileMountPoint(const std::string& path) {
  struct statx st {};
  return ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_TYPE, &st) ==
             0 &&
         (st.stx_mask & STATX_TYPE) && !S_ISDIR(st.stx_mode);
}

// Whether the file starts with an NTFS boot sector (its OEM name at byte 3).
bool StartsAsNtfs(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  char head[11] = {};
  const bool ntfs =
      ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && std::memcmp(head + 3, "NTFS    ", 8) == 0;
  ::close(fd);
  return ntfs;
}

}  // namespace

TBlockDeviceInfo ProbeBlockDevice(const std::string& devicePath) {
  TBlockDeviceInfo info;
  struct stat st {};
  if (::stat(devicePath.c_str(), &st) != 0) return info;
  if (S_ISREG(st.st_mode)) {
    info.ImageFile = true;
    if (StartsAsNtfs(devicePath)) info.FsType = "ntfs";
    return info;
  }
  if (!S_ISBLK(st.st_mode)) return info;
  const std::string id = std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  info.Removable = IsRemovableDisk(CanonicalPath("/sys/dev/block/" + id));
  std::istringstream lines(ReadSmallFile("/run/udev/data/b" + id));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("E:ID_FS_TYPE=", 0) == 0) info.FsType = line.substr(13);
    if (line.rfind("E:ID_FS_LABEL_ENC=", 0) == 0) info.Label = DecodeUdevText(line.substr(18));
  }
  return info;
}

std::vector<TDrive> ReadDrives() {
  std::vector<TMountPoint> mounts = ReadMountTable();
  mounts.erase(
      std::remove_if(mounts.begin(), mounts.end(), [](const TMountPoint& m) { return IsFileMountPoint(m.MountPoint); }),
      mounts.end());
  return BuildDriveList(mounts, ProbeBlockDevice);
}

}  // namespace tarvelo
