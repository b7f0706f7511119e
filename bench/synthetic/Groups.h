#pragma once
// Kinds of content a folder holds (system files, code, photos, ...): their extensions and the
// log-normal size of their files, and how often each kind occurs.
#include <cstddef>
#include <cstdint>

namespace tarvelo::synthetic {

// DiskImage: the few very large files (virtual disks, images, game packs, mail stores).
enum TGroup : uint8_t { Photo, Code, Web, System, Docs, Media, Cache, Logs, Archive, Misc, DiskImage, GroupCount };

struct TExtension {
  const char* Text;  // without the dot; empty: no extension
  uint16_t Weight;
};

struct TGroupInfo {
  const TExtension* Extensions;
  size_t ExtensionCount;
  double MedianSize;
  double Sigma;       // of the natural log of the size
  double EmptyShare;  // files of 0 bytes
};

const TGroupInfo& GroupInfo(TGroup group);
// A group in proportion to how common its files are on a disk.
TGroup AnyGroup(double uniform);

}  // namespace tarvelo::synthetic
