#pragma once
// The kinds of file that the statistics and the treemap group extensions into, with the colour
// each kind is drawn in. An extension of the built-in list has its kind from there; any other
// from the system's MIME globs (MimeGlobs.h), else it is Other.
#include <cstdint>
#include <string_view>

namespace tarvelo {

class TMimeGlobs;

enum class TFileCategory : uint8_t {
  Images,
  Video,
  Audio,
  Archives,
  Documents,
  SourceCode,
  Executables,
  DiskImages,
  System,
  Other,
};
constexpr int FileCategoryCount = 10;

// One word for the command line's columns ("source-code").
const char* CategoryKey(TFileCategory category);
// The caption the window shows ("Source code").
const char* CategoryCaption(TFileCategory category);

// The colour of a kind as hue (0 to 359), saturation and value (0 to 255): one hue per kind,
// Other grey.
struct TCategoryColour {
  int Hue, Saturation, Value;
};
TCategoryColour CategoryColour(TFileCategory category);

// The kind of an extension as the built-in list names it; false when the list does not name it.
// extension is in the form the statistics show (LowerAscii).
bool BuiltInCategory(std::u16string_view extension, TFileCategory& category);

// The built-in list, then the globs (none: the system's, read once per process), then Other.
// Empty extension: Other.
TFileCategory CategoryOf(std::u16string_view extension, const TMimeGlobs* globs = nullptr);

// The kind a MIME type stands for ("image/png": Images); Other for types of no listed kind.
TFileCategory CategoryOfMimeType(std::string_view mimeType);

}  // namespace tarvelo
