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

}  // namespace tarvelo
