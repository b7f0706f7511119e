#pragma once
// The file-list export: every entry of the table, folders before their contents, by name, one
// line each: parent record, record (both hexadecimal, 16 wide), position (12 wide), folder flag
// (2 or 0) and the full path in UTF-8, each line ended by CR LF.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "FileTable.h"

namespace tarvelo {

std::string FileListLine(const TFileTable& table, const TFileEntry* entry, uint64_t position);

// Writes the entries in tree-name order (table.Entries keeps its own order). progress(percent)
// is called at positions 0, 1000, 2000, ... Returns false when writing failed.
bool WriteFileList(const TFileTable& table, std::FILE* out, const std::function<void(int percent)>& progress = {});

}  // namespace tarvelo
