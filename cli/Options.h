#pragma once
// Command line of tarvelo-cli.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SizeFormat.h"
#include "ScanOptions.h"
#include "SourceKind.h"

namespace tarvelo::cli {

enum class TCommand { Scan, Files, Export, DumpMft, Drives, Types, Ages, Treemap, Diff };
// text and tsv for scan, files, types, ages and diff; lines (the file list) and ncdu JSON for export.
enum class TFormat { Default, Text, Tsv, Lines, Ncdu };

struct TOptions {
  TCommand Command = TCommand::Scan;
  std::string Source;
  TSourceKind Kind = TSourceKind::Detect;
  int Depth = 1;     // -1: every level
  uint64_t Top = 0;  // children shown per folder, 0: all
  TDisplayUnit Units = TDisplayUnit::Dynamic;
  TFormat Format = TFormat::Default;  // text for scan and files, lines for export
  std::string Search;
  bool MatchName = false;
  uint64_t Max = 1000;     // files listed, 0: all
  std::string Output;      // -o FILE
  std::string NewSource;   // diff: the second source, compared with Source
  uint64_t MinChange = 0;  // diff: bytes of absolute change an item needs to be listed
  int Width = 1600;        // treemap: the picture's size in pixels
  int Height = 1000;
  std::string Root;          // treemap: the folder shown, a path as the scan prints it; empty: the root
  TScanOptions Scan;         // --one-file-system, --exclude PATTERN (repeatable)
  bool SizesOnDisk = false;  // --size disk
  bool LinksOnce = false;    // --links once
};

// Parses argv; on bad usage returns nothing and fills error.
std::optional<TOptions> ParseOptions(int argc, char** argv, std::string& error);
extern const char* const UsageText;

}  // namespace tarvelo::cli
