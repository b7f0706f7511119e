#pragma once
// The kinds of file the treemap tells apart by colour, chosen from a file's extension: a short
// built-in list first; for an extension it does not name, a classifier of the caller's (the
// window asks the system's MIME database), asked once per distinct extension and remembered.
// Kept apart from the treemap so that the file-type statistics can share the one mapping.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvelo {

enum class TTileCategory : uint8_t {
  Images,
  Video,
  Audio,
  Archives,
  Documents,
  SourceCode,
  Executables,  // executables and libraries
  DiskImages,   // disk images and virtual disks
  System,       // system files and metadata
  Other,
};
inline constexpr int TileCategoryCount = 10;

// The category's name for the legend ("Images", "Source code", ...).
const char* TileCategoryName(TTileCategory category);
// A word or two for a narrow legend ("Executables", "Disk images").
const char* TileCategoryShortName(TTileCategory category);
// Its own hue, as 0xRRGGBB at full brightness: the cushions shade it.
uint32_t TileCategoryColour(TTileCategory category);

// The extension of a name: what follows its last dot, empty for none (a leading dot, as in
// ".profile", starts no extension).
std::u16string_view ExtensionOf(std::u16string_view name);
// The built-in list's category of an extension, in any case; none when the list lacks it.
std::optional<TTileCategory> BuiltInCategory(std::u16string_view extension);

class TTileCategories {
public:
  // extension (lower case) -> category, for what the list does not name; may be empty.
  using TClassifier = std::function<TTileCategory(const std::u16string& extension)>;
  explicit TTileCategories(TClassifier classifier = {}) : Classify(std::move(classifier)) {}

  // A file's category by its name; from several threads at once too (the classifier is asked
  // under a lock, once per extension).
  TTileCategory OfName(std::u16string_view name);

private:
  TClassifier Classify;
  std::mutex Mutex;
  std::unordered_map<std::u16string, TTileCategory> Learned;
  size_t Calls = 0;
};

}  // namespace tarvelo
