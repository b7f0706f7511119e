#pragma once
// The ncdu JSON export (format 1.2), which ncdu, gdu and other disk analysers read:
//   [1,2,{"progname":...,"progver":...,"timestamp":...},
//   [{"name":ROOT,...},{"name":FILE,...},[{"name":FOLDER,...},...],...]]
// a folder as an array of its own info object followed by its contents, files as objects.
// Names go out as their bytes (a byte that is not UTF-8 stays that byte, as ncdu writes it).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "FileTable.h"

namespace tarvelo {

struct TNcduExportInfo {
  std::string ProgramVersion;
  int64_t Timestamp = 0;  // Unix seconds
};

// Disk usage as the export states it: 0 for folders; the size on disk where the table knows
// it; otherwise 0 for data held inside the MFT record and
// the size rounded up to the file system's allocation unit (4096 when unknown), at
// most 2^63 - 1.
uint64_t EstimatedDiskSize(const TFileTable& table, const TFileEntry* entry);

// Sorts table.Entries into tree order (totals must be computed) and writes them, streaming.
// Raises TEngineError when the table has no root; returns false when writing failed.
// progress(percent), when given, is called as the entries are written, on the calling thread.
bool WriteNcduExport(TFileTable& table, std::FILE* out, const TNcduExportInfo& info,
                     const std::function<void(int percent)>& progress = {});

}  // namespace tarvelo
