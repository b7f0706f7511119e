/*
 * Turns file names into treemap categories, and categories into captions and colours. A name is
 * cut to its extension, lower-cased and tried against the built-in list; what that lacks goes to
 * the memory of learned answers, then to the classifier.
 */
#include "TileCategory.h"

#include <cmath>

#include "FileExtension.h"

namespace tarvelo {

namespace {

// Indexed by the category's numeric value, so the order must follow the enumerators.
constexpr const char* ShortNames[TileCategoryCount] = {"Images", "Video",    "Audio",       "Archives", "Documents",
                                                       "Code",   "Programs", "Disk images", "System",   "Other"};

// Hue in degrees picks one of six sectors, and f is the position within it. Hue 120 at full
// saturation and value gives h = 2, f = 0, p = t = 0, hence 0x00FF00; the % 6 brings hue 360 back
// to red.
uint32_t Rgb(const TCategoryColour& c) {
  const double h = c.Hue / 60.0, s = c.Saturation / 255.0, v = c.Value / 255.0;
  const double f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  switch (int(h) % 6) {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
  }
  const auto byte = [](double x) { return uint32_t(std::lround(x * 255)); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

}  // namespace

const char* TileCategoryName(TTileCategory category) { return CategoryCaption(category); }
const char* TileCategoryShortName(TTileCategory category) { return ShortNames[size_t(category)]; }
uint32_t TileCategoryColour(TTileCategory category) { return Rgb(CategoryColour(category)); }

TTileCategory TTileCategories::OfName(std::u16string_view name) { return OfExtension(ExtensionOf(name)); }

TTileCategory TTileCategories::OfName(TNameView name) {
  // Must outlive the OfExtension call, since the extension's view may point into it.
  char16_t buffer[MaxExtensionLength];
  return OfExtension(ExtensionOf(name, buffer));
}

TTileCategory TTileCategories::OfExtension(std::u16string_view spelt) {
  if (spelt.empty()) return TTileCategory::Other;
  std::u16string extension = LowerAscii(spelt);
  TTileCategory category;
  if (BuiltInCategory(extension, category)) return category;
  // Held while the classifier runs, so threads asking for the same new extension classify it once.
  // The mutex is not recursive: a classifier must not call back into this object.
  const std::lock_guard<std::mutex> lock(Mutex);
  if (const auto it = Learned.find(extension); it != Learned.end()) return it->second;
  category = Classify ? Classify(extension) : CategoryOf(extension);
  // Stored only after classifying succeeds; if the classifier throws, the extension is asked again
  // next time.
  Learned.emplace(std::move(extension), category);
  return category;
}

}  // namespace tarvelo
