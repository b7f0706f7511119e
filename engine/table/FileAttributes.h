#pragma once
// The Windows file attribute bits that entries carry, whatever their source: NTFS records give
// them as they are, folder scans and imports derive them from what they know of a file.
#include <cstdint>

namespace tarvelo {

constexpr uint32_t AttrReadOnly = 0x1;
constexpr uint32_t AttrHidden = 0x2;
constexpr uint32_t AttrSystem = 0x4;
constexpr uint32_t AttrDirectory = 0x10;
constexpr uint32_t AttrArchive = 0x20;
constexpr uint32_t AttrDevice = 0x40;
constexpr uint32_t AttrReparsePoint = 0x400;
constexpr uint32_t AttrCompressed = 0x800;
// The data is elsewhere (on tape, in the cloud): the file takes no space on the volume.
constexpr uint32_t AttrOffline = 0x1000;
constexpr uint32_t AttrRecallOnOpen = 0x40000;
constexpr uint32_t AttrRecallOnDataAccess = 0x400000;
constexpr uint32_t AttrDataElsewhere = AttrOffline | AttrRecallOnOpen | AttrRecallOnDataAccess;

}  // namespace tarvelo
