#pragma once
// The kernel's mount table as /proc/self/mountinfo gives it, one entry per line.
#include <QString>
#include <vector>

namespace tarvelo {

struct TMountEntry {
  int MountId = 0;
  int ParentId = 0;
  int Major = 0, Minor = 0;
  QString Root;        // the folder of the file system that is mounted ("/" unless a bind mount)
  QString MountPoint;
  QString FsType;      // "ext4", "ntfs3", "fuseblk", "fuse.sshfs", ...
  QString Source;      // "/dev/sdb2", "//server/share", "tmpfs", ...
};

// Lines that do not have the expected fields are skipped. The octal escapes of blanks,
// tabs, line feeds and backslashes (\040, \011, \012, \134) are decoded.
std::vector<TMountEntry> ParseMountInfo(const QString& text);
// The current process's table; empty when it cannot be read.
std::vector<TMountEntry> ReadMountInfo();

}  // namespace tarvelo
