/*
 * Converts the engine's mount entries, parsed from a given text or read from the running system,
 * to the Qt strings of TMountEntry, keeping their order.
 */
#include "MountInfo.h"

#include "platform/MountTable.h"

namespace tarvelo {

namespace {

TMountEntry FromEngine(const TMountPoint& m) {
  // The values are matched by position, so their order must follow the fields of TMountEntry.
  return {m.MountId,
          m.ParentId,
          m.Major,
          m.Minor,
          QString::fromStdString(m.Root),
          QString::fromStdString(m.MountPoint),
          QString::fromStdString(m.FsType),
          QString::fromStdString(m.Source)};
}

std::vector<TMountEntry> FromEngine(const std::vector<TMountPoint>& mounts) {
  std::vector<TMountEntry> entries;
  for (const TMountPoint& m : mounts) entries.push_back(FromEngine(m));
  return entries;
}

}  // namespace

std::vector<TMountEntry> ParseMountInfo(const QString& text) {
  return FromEngine(ParseMountTable(text.toStdString()));
}

std::vector<TMountEntry> ReadMountInfo() { return FromEngine(ReadMountTable()); }

}  // namespace tarvelo
