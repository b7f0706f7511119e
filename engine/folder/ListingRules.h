#pragma once
// What a folder scan leaves out as it lists: folders on which another file system lies (the
// kernel's pseudo file systems always, every other one too when the scan stays on its own),
// and the items the exclusions name. Shared by the helper threads; read-only once made, but
// for the mount table, which is read once, at the first folder that needs it.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Exclusions.h"
#include "platform/Folder.h"

namespace tarvelo {

class TListingRules {
public:
  TListingRules() = default;
  TListingRules(bool stayOnFileSystem, TExclusions exclusions)
      : StayOnFileSystem(stayOnFileSystem), Excluded(std::move(exclusions)) {}
  TListingRules(const TListingRules&) = delete;
  TListingRules& operator=(const TListingRules&) = delete;

  // For a folder entry (not a link) of a folder on device folderDevice: null when the scan
  // enters it, else the type of the file system mounted there that keeps it out ("proc"; empty
  // when the mount table does not list the mount). A mount is a device other than the
  // folder's or a mount root of the same device (a bind mount).
  const std::string* NotEntered(const TListingEntry& e, uint64_t folderDevice) const;
  const TExclusions& Exclusions() const { return Excluded; }

private:
  const std::string& TypeOf(uint64_t device) const;

  bool StayOnFileSystem = false;
  TExclusions Excluded;
  mutable std::once_flag MountsRead;
  mutable std::unordered_map<uint64_t, std::string> MountTypes;  // by device
};

// The kernel's own file systems, whose files are no disk space: proc, sysfs, cgroup2, ...
bool IsKernelFileSystem(std::string_view type);

}  // namespace tarvelo
