#pragma once
// Where a file written to a path lands, and whether this process may put it there.
#include <string>

#include "OsError.h"
#include "Paths.h"

namespace tarvelo {

struct TWriteTarget {
  std::string Path;      // the path given, or the file its symbolic links end at
  std::string Refusal;   // why not to write it, after "Will not write PATH: "; empty if it may be
  TOsError FolderError;  // the folder that is to hold the file takes no new file from this process
};

// Linux: symbolic links are followed (at most 40) only as far as each is the process's own (of
// its effective user) or root's, or its owner owns both the file it ends at and that file's
// folder: root never follows a user's link to a file that the user could not replace
// (/etc/shadow), nor a user another user's link to the first user's files. The folder that is
// to hold the file must be writable by the real and by the effective user alike: a program
// with more rights than the person who started it writes only where that person could.
// Windows: the path as the system resolves it (links included), and its folder must exist.
TWriteTarget ResolveWriteTarget(const std::string& target);

// The folder part of a path with its last separator ("" for a bare name).
inline std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of(PathSeparators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace tarvelo
