#pragma once
// Folders read through descriptors: opened relative to their parent, listed with the status of
// each entry, never through a symbolic link. The status is given as the Windows listing gives
// it (attribute bits, size, last-write time as a FILETIME).
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo {

constexpr uint64_t UnknownFileTime = ~uint64_t(0);

struct TListingEntry {
  std::string_view Name;  // the bytes of the name
  uint64_t Size = 0;      // apparent size; 0 for folders
  uint64_t FileTime = UnknownFileTime;  // modified, 100 ns units since 1601-01-01 UTC
  uint32_t Attributes = 0;  // Windows attribute bits
  bool IsFolder = false;
  bool IsLink = false;  // a symbolic link (to a folder or not): recorded, never entered
};

class TListingSink {
 public:
  virtual void Add(const TListingEntry& entry) = 0;

 protected:
  ~TListingSink() = default;
};

// A folder's descriptor, or -1 with errno set. Neither follows a link in the last component of
// a subfolder's name; the root path is opened as given.
int OpenFolder(const std::string& path);
int OpenSubfolder(int parentFd, const char* name);
void CloseFolder(int fd);

// Reports every entry of the open folder but "." and "..". Entries that vanish before their
// status is read are left out; entries whose status cannot be read are reported with what the
// listing itself says (kind and name). Returns 0, or the errno of the error that ended the
// listing early (the entries reported until then stand).
int ListFolder(int fd, TListingSink& sink);

// Errors that mean the process ran out of a resource rather than that a folder is unreadable.
bool IsResourceError(int error);

// How many folder descriptors a scan may keep open at a time.
unsigned FolderDescriptorBudget();

}  // namespace tarvelo
