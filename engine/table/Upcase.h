#pragma once
// The process-wide case table behind every name comparison: 65536 UTF-16 upper-case mappings.
#include <string>

#include "EntryName.h"

namespace tarvelo {

constexpr size_t UpcaseTableBytes = 65536 * 2;

// Starts as the default table (ASCII a-z folded, everything else maps to itself). Replaced by
// "upcase.dat" at program start and by a volume's own $UpCase when a volume is opened.
extern char16_t UpcaseTable[65536];

void SetDefaultUpcaseTable();
// Loads a 131072-byte little-endian table. Any other size, or an unreadable file, leaves the
// table as it is and returns false.
bool LoadUpcaseFile(const std::string& path);
// The start-up rule: "upcase.dat" beside the executable, else the default table.
void InitUpcaseTable(const std::string& programFolder);

// Negative, zero or positive as a sorts before, equal to or after b, by code units mapped
// through UpcaseTable; a prefix sorts first. Null counts as the empty name.
int CompareNames(const char16_t* a, const char16_t* b);
// The same for the table's names, a name ending at its first zero unit as above.
int CompareNames(TNameView a, TNameView b);

}  // namespace tarvelo
