#pragma once
// What tarvelo-cli prints: the scan table, the file list, in text or tab-separated form.
#include <cstdio>
#include <string>

#include "FileTable.h"
#include "Options.h"
#include "platform/Drives.h"

namespace tarvelo::cli {

// A name in UTF-8 with a backslash, a tab, a line feed and a carriage return written as \\, \t,
// \n and \r, every other control byte (below 0x20, and 0x7F) as \x and two lower-case hex
// digits, and the controls U+0080 to U+009F as their two bytes so (\xc2\x9b): no name reaches
// a terminal as a control sequence, and the bytes can be had back. A backslash that is the
// path separator given stays single.
void AppendEscapedName(std::string& out, std::u16string_view name, char16_t separator = 0);
// The full path, its names escaped as above; the separator itself stays as it is.
void AppendEscapedPath(std::string& out, const TFileTable& table, const TFileEntry* entry);
// The exact digits, "," between thousands.
std::string GroupedInteger(uint64_t value);
// A byte count as text in the given unit, "," between thousands and "." before decimals.
std::string FormatSizeText(uint64_t bytes, TDisplayUnit unit);

// table.Entries must be in tree order, with totals computed.
void WriteScan(std::FILE* out, const TFileTable& table, const TOptions& options);
void WriteFiles(std::FILE* out, const TFileTable& table, const TEntryList& files, const TOptions& options);
// One line per drive, tab-separated: root, kind, file system, "mft" when its MFT can be read
// (else "listing"), display name.
void WriteDrives(std::FILE* out, const std::vector<TDrive>& drives);

}  // namespace tarvelo::cli
