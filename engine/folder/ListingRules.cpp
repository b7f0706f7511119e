/*
 * Tells mounts from ordinary folders by device number and mount-root mark, then judges a mount by
 * its file system type. NotEntered returns before TypeOf for ordinary folders, so they never
 * trigger the table read. The pointer it returns refers to a string in MountTypes or to
 * UnknownType, not to a copy.
 */
#include "ListingRules.h"

#include <algorithm>

#include "platform/MountTable.h"

namespace tarvelo {

namespace {
const std::string UnknownType;
}  // namespace

bool IsKernelFileSystem(std::string_view type) {
  static constexpr std::string_view Types[] = {"proc",    "sysfs",   "devtmpfs",    "devpts", "cgroup", "cgroup2",
                                               "debugfs", "tracefs", "securityfs",  "pstore", "bpf",    "configfs",
                                               "fusectl", "mqueue",  "binfmt_misc", "autofs"};
  return std::find(std::begin(Types), std::end(Types), type) != std::end(Types);
}

const std::string* TListingRules::NotEntered(const TListingEntry& e, uint64_t folderDevice) const {
  // Where the system gives no device (0), only a mount root shows a mount.
  const bool otherDevice = e.Device != 0 && e.Device != folderDevice;
  if (!otherDevice && !e.IsMountRoot) return nullptr;
  const std::string& type = TypeOf(e.Device);
  // An unknown type is empty and matches no kernel name, so such a mount is entered unless
  // StayOnFileSystem is set.
  if (StayOnFileSystem || IsKernelFileSystem(type)) return &type;
  return nullptr;
}

const std::string& TListingRules::TypeOf(uint64_t device) const {
  std::call_once(MountsRead, [this] {
    // For a device listed twice, emplace keeps the first type. Nothing changes the map afterwards,
    // so threads look it up without a lock.
    for (TMountPoint& m : ReadMountTable()) MountTypes.emplace(m.Device, std::move(m.FsType));
  });
  const auto it = MountTypes.find(device);
  return it == MountTypes.end() ? UnknownType : it->second;
}

}  // namespace tarvelo
