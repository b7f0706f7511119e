#pragma once
// The file systems that the folders of a tree lie on: the root's own, and each one mounted
// below the root. Each is followed as a whole (fanotify) where it lets itself be, else folder by
// folder (inotify), so every folder is assigned to one of them.
#include "WatchFolders.h"
#include "platform/MountTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelo {

struct TWatchDomain {
  std::string MountPoint;  // canonical path of the mount point that holds the domain's folders
  bool Fanotify = false;   // followed as a whole file system
  uint64_t FolderCount = 0;
};

struct TDomainPlan {
  std::vector<TWatchDomain> Domains;   // [0]: the root's file system
  std::vector<uint16_t> FolderDomain;  // by folder index
};

// `mounts` in the kernel's order: of several mounts on one point the last is the one visible.
TDomainPlan PlanDomains(const std::string& canonicalRoot, std::u16string_view rootText, const TWatchFolders& folders,
                        const std::vector<TMountPoint>& mounts);

}  // namespace tarvelo
