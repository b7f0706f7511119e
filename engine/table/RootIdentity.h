#pragma once
// Which folder a scan of files on this machine read, as the scan found it. Actions on its items
// later reach the folder again by RealPath, link by link refused, and compare the identity, so
// that a folder or link put in its place since (or in place of a folder above it) leads them
// nowhere else.
#include <cstdint>
#include <string>

#include "platform/FileStatus.h"

namespace tarvelo {

struct TRootIdentity {
  std::string RealPath;  // absolute, without links; empty when the folder could not be identified
  uint64_t Device = 0;
  uint64_t Inode = 0;

  bool Known() const { return !RealPath.empty(); }
  bool SameAs(const TFileStatus& status) const {
    return Known() && status.Exists() && status.Device == Device && status.Inode == Inode;
  }

  // The folder that path names now, through links as a scan opens its root; unknown when it is
  // not a folder or changed while it was resolved.
  static TRootIdentity Of(const std::string& path) {
    const TFileStatus status = StatPath(path);
    if (status.Kind != TFileKind::Folder) return {};
    TRootIdentity identity{tarvelo::RealPath(path), status.Device, status.Inode};
    if (identity.RealPath.empty() || !identity.SameAs(StatPath(identity.RealPath))) return {};
    return identity;
  }
};

}  // namespace tarvelo
