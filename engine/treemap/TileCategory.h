#pragma once
// The treemap's colours: the file kinds of the statistics (FileCategory.h, one mapping for both),
// looked up per file name with the kind of each distinct extension remembered, so that the
// system's MIME globs are asked once per extension, never per file.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "EntryName.h"
#include "FileCategory.h"

namespace tarvelo {

using TTileCategory = TFileCategory;
inline constexpr int TileCategoryCount = FileCategoryCount;

// The category's name for the legend's tooltip ("Source code", ...).
const char* TileCategoryName(TTileCategory category);
// A word or two for a narrow legend ("Programs", "Disk images").
const char* TileCategoryShortName(TTileCategory category);
// Its hue as 0xRRGGBB at full brightness: the cushions shade it.
uint32_t TileCategoryColour(TTileCategory category);

class TTileCategories {
public:
  // extension (as the statistics show it) -> category, for what the built-in list does not
  // name; empty: the system's MIME globs, as the statistics ask them.
  using TClassifier = std::function<TTileCategory(const std::u16string& extension)>;
  explicit TTileCategories(TClassifier classifier = {}) : Classify(std::move(classifier)) {}

  // A file's category by its name; from several threads at once too (an extension that the
  // built-in list lacks is classified under a lock, once).
  TTileCategory OfName(std::u16string_view name);
  TTileCategory OfName(TNameView name);

private:
  TTileCategory OfExtension(std::u16string_view spelt);

  TClassifier Classify;
  std::mutex Mutex;
  std::unordered_map<std::u16string, TTileCategory> Learned;
};

}  // namespace tarvelo
