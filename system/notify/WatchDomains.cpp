#include "WatchDomains.h"

#include <unordered_map>
#include <unordered_set>

#include "TextConv.h"

namespace tarvelo {

namespace {

// Whether `path` is `folder` or lies below it, comparing whole components.
bool IsAtOrBelow(std::string_view path, std::string_view folder) {
  if (folder == "/") return path.starts_with('/');
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::u16string_view LastName(std::u16string_view path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

TDomainPlan PlanDomains(const std::string& canonicalRoot, std::u16string_view rootText, const TWatchFolders& folders,
                        const std::vector<TMountPoint>& mounts) {
  TDomainPlan plan;
  plan.Domains.push_back({canonicalRoot});
  size_t rootMountLength = 0;
  // Mount points below the root by their path in the root's text; a later mount on the same
  // point replaces the earlier one.
  std::unordered_map<std::u16string, uint16_t> below;
  std::unordered_set<std::u16string> lastNames;
  for (const TMountPoint& m : mounts) {
    if (m.MountPoint != canonicalRoot && IsAtOrBelow(m.MountPoint, canonicalRoot)) {
      std::u16string text(rootText), rest;
      AppendUtf16(rest, std::string_view(m.MountPoint).substr(canonicalRoot.size() + (canonicalRoot == "/" ? 0 : 1)));
      AppendPathName(text, rest);
      if (below.contains(text) || plan.Domains.size() >= UINT16_MAX) continue;
      lastNames.insert(std::u16string(LastName(text)));
      below.emplace(std::move(text), uint16_t(plan.Domains.size()));
      plan.Domains.push_back({m.MountPoint});
    } else if (IsAtOrBelow(canonicalRoot, m.MountPoint) && m.MountPoint.size() >= rootMountLength) {
      plan.Domains[0].MountPoint = m.MountPoint;
      rootMountLength = m.MountPoint.size();
    }
  }
  plan.FolderDomain.resize(folders.Size(), 0);
  for (uint32_t i = 1; i < folders.Size(); ++i) {
    uint16_t domain = plan.FolderDomain[folders.Parent(i)];
    // Only a folder named like a mount point can be one: only those pay for their full path.
    if (!below.empty() && lastNames.contains(std::u16string(folders.Name(i)))) {
      if (auto it = below.find(folders.Path(rootText, i)); it != below.end()) domain = it->second;
    }
    plan.FolderDomain[i] = domain;
  }
  for (uint16_t d : plan.FolderDomain) ++plan.Domains[d].FolderCount;
  return plan;
}

}  // namespace tarvelo
