#pragma once
// tarvelo-cli treemap: the treemap of a scan as a PNG file, as the window paints it (without
// the labels, which need the window's fonts).
#include <cstdio>
#include <string>

#include "ScanEngine.h"

namespace tarvelo::cli {

// Whether this build writes PNG files (the Windows build leaves the command out).
bool TreemapAvailable();
// Lays out the folder at rootPath (empty: the scan's root) in width x height pixels and writes
// the PNG to out; throws TEngineError for a path that names no folder of the scan.
void WriteTreemapPng(TNTFS_FILES& engine, const std::string& rootPath, int width, int height, std::FILE* out);

}  // namespace tarvelo::cli
