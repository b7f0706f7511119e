#pragma once
// The NTFS volume data record (the layout of the file system's volume data reply). The volume
// reader (Volume.h) fills it from the boot sector and $MFT; a dump source sets the few values
// that a dump implies.
#include <cstdint>

namespace tarvelo {

struct TVolumeData {
  uint64_t VolumeSerialNumber = 0;
  uint64_t NumberSectors = 0;
  uint64_t TotalClusters = 0;
  uint64_t FreeClusters = 0;
  uint64_t TotalReserved = 0;
  uint32_t BytesPerSector = 0;
  uint32_t BytesPerCluster = 0;
  uint32_t BytesPerFileRecordSegment = 0;
  uint32_t ClustersPerFileRecordSegment = 0;
  uint64_t MftValidDataLength = 0;
  uint64_t MftStartLcn = 0;
  uint64_t Mft2StartLcn = 0;
  uint64_t MftZoneStart = 0;
  uint64_t MftZoneEnd = 0;
};

}  // namespace tarvelo
