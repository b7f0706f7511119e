#pragma once
// Folders read through handles: opened relative to their parent, listed with the status of
// each entry, never through a symbolic link. The status is given as the Windows listing gives
// it (attribute bits, size, last-write time as a FILETIME).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "OsError.h"

namespace tarvelo {

constexpr uint64_t UnknownFileTime = ~uint64_t(0);

// An open folder; closed when it goes out of scope. Move-only.
class TFolderHandle {
public:
  TFolderHandle() = default;
  ~TFolderHandle() { Close(); }
  TFolderHandle(TFolderHandle&& other) noexcept : Native(std::exchange(other.Native, Invalid)) {}
  TFolderHandle& operator=(TFolderHandle&& other) noexcept {
    if (this != &other) {
      Close();
      Native = std::exchange(other.Native, Invalid);
    }
    return *this;
  }
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;

  bool IsOpen() const { return Native != Invalid; }
  void Close();

  // The system's own handle, for the platform layer (and modules built on it) only.
  intptr_t NativeHandle() const { return Native; }
  static TFolderHandle Adopt(intptr_t native) {
    TFolderHandle handle;
    handle.Native = native;
    return handle;
  }

private:
  static constexpr intptr_t Invalid = -1;
  intptr_t Native = Invalid;
};

struct TListingEntry {
  std::string_view Name;  // the bytes of the name
  uint64_t Size = 0;      // apparent size; 0 for folders
  uint64_t DiskSize = 0;  // the space it takes (where unknown, its apparent size)
  // Of a file with more than one name: what identifies it among them (0, 0 otherwise).
  uint64_t LinkDevice = 0, LinkInode = 0;
  uint64_t FileTime = UnknownFileTime;  // modified, 100 ns units since 1601-01-01 UTC
  uint32_t Attributes = 0;              // Windows attribute bits
  bool IsFolder = false;
  bool IsLink = false;       // a symbolic link (to a folder or not): recorded, never entered
  bool IsMountRoot = false;  // a folder on which a file system is mounted
  uint64_t Device = 0;       // of a folder: the device of its file system (0 where not known)
};

class TListingSink {
public:
  virtual void Add(const TListingEntry& entry) = 0;

protected:
  ~TListingSink() = default;
};

// A folder, or a closed handle with the reason in error. Neither follows a link in the last
// component of a subfolder's name; the root path is opened as given.
TFolderHandle OpenFolder(const std::string& path, TOsError& error);
TFolderHandle OpenSubfolder(const TFolderHandle& parent, const char* name, TOsError& error);

// Reports every entry of the open folder but "." and "..". Entries that vanish before their
// status is read are left out; entries whose status cannot be read are reported with what the
// listing itself says (kind and name). Status reads never trigger an automount. Returns no
// error, or the one that ended the listing early (the entries reported until then stand).
TOsError ListFolder(const TFolderHandle& folder, TListingSink& sink);

// How many folder handles a scan may keep open at a time.
unsigned FolderHandleBudget();

}  // namespace tarvelo
