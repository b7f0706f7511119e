#pragma once
// The kernel's mount table as /proc/self/mountinfo gives it, one entry per mount.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

struct TMountPoint {
  int MountId = 0;
  int ParentId = 0;
  int Major = 0, Minor = 0;
  std::string Root;  // the folder of the file system that is mounted ("/" unless a bind mount)
  std::string MountPoint;
  std::string FsType;   // "ext4", "ntfs3", "fuseblk", "fuse.sshfs", ...
  std::string Source;   // "/dev/sdb2", "//server/share", "tmpfs", an image file, ...
  uint64_t Device = 0;  // Major and Minor as a file's status gives its device (0 on Windows)
};

// Lines without the expected fields are skipped. The octal escapes of blanks, tabs, line feeds
// and backslashes (\040, \011, \012, \134) are decoded.
std::vector<TMountPoint> ParseMountTable(std::string_view text);
// The current process's table; empty when it cannot be read.
std::vector<TMountPoint> ReadMountTable();

}  // namespace tarvelo
