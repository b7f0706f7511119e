#pragma once
// Removes a test's tree through descriptors, whatever its permissions and however long its
// paths; names are bytes, as the system has them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace tarvelo::test {

inline void RemoveAt(int parentFd, const char* name) {
  ::fchmodat(parentFd, name, 0700, 0);
  const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr) {
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir))
      if (std::string n = d->d_name; n != "." && n != "..") names.push_back(n);
    for (const std::string& n : names)
      if (::unlinkat(fd, n.c_str(), 0) != 0 && errno == EISDIR) RemoveAt(fd, n.c_str());
    ::closedir(dir);
  }
  ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

}  // namespace tarvelo::test
