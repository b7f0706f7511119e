#pragma once
// What the user chose to leave out of a scan. The defaults leave out nothing but the kernel's
// own file systems, which folder scans never enter.
#include <string>
#include <vector>

namespace tarvelo {

struct TScanOptions {
  // Folder scans: no other file system mounted below the root is entered (as du -x).
  bool StayOnFileSystem = false;
  // Exclusions.h: wildcard patterns on names or paths, UTF-8.
  std::vector<std::string> Exclude;
};

}  // namespace tarvelo
