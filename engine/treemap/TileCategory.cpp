#include "TileCategory.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tarvelo {

namespace categories {

struct TCategoryDef {
  const char* Name;
  const char* Short;
  uint32_t Colour;
  const char* Extensions;  // space-separated, lower case
};

// One hue each, far enough apart to tell at a glance; bright, as the cushions darken them.
constexpr std::array<TCategoryDef, TileCategoryCount> Defs{{
    {"Images", "Images", 0x3CC83C, "jpg jpeg png gif bmp tif tiff webp heic heif raw cr2 nef arw dng svg ico psd xcf"},
    {"Video", "Video", 0xA050F0, "mp4 mkv avi mov wmv flv webm m4v mpg mpeg m2ts mts ts vob 3gp"},
    {"Audio", "Audio", 0x28C8DC, "mp3 wav flac aac ogg oga opus m4a wma aiff aif mid midi"},
    {"Archives", "Archives", 0xF09628, "zip rar 7z tar gz tgz bz2 xz zst lz lzma cab arj deb rpm jar war apk msi msp"},
    {"Documents", "Documents", 0x4678F0,
     "pdf doc docx xls xlsx ppt pptx odt ods odp rtf txt md csv epub djvu tex chm xps"},
    {"Source code", "Code", 0xE6D232,
     "c cc cpp cxx h hh hpp hxx cs java kt py pyc rb go rs js mjs ts tsx jsx php pl pm sh bat ps1 lua swift m mm "
     "scala html htm css scss xml json yaml yml toml sql cmake mk"},
    {"Executables and libraries", "Programs", 0xF04646,
     "exe dll so a lib o obj sys drv ocx cpl scr com elf dylib ko efi appx"},
    {"Disk images and virtual disks", "Disk images", 0xF050B4,
     "iso img vhd vhdx vmdk vdi qcow qcow2 dmg wim esd bin nrg mdf"},
    {"System and metadata", "System", 0x8C9BAA,
     "log ini cfg conf dat db sqlite tmp temp bak old cache lock pf evtx etl reg mui cat manifest pdb idx "
     "pak blf regtrans-ms"},
    {"Other", "Other", 0xC8BEAA, ""},
}};

// Extensions of the built-in list are ASCII and short: packed into a number, a byte a letter.
constexpr size_t MaxBuiltInLength = 8;

std::optional<uint64_t> Packed(std::u16string_view extension) {
  if (extension.empty() || extension.size() > MaxBuiltInLength) return std::nullopt;
  uint64_t key = 0;
  for (char16_t c : extension) {
    if (c >= 0x80 || c == 0) return std::nullopt;
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    key = key << 8 | uint64_t(c);
  }
  return key;
}

struct TBuiltIn {
  std::vector<std::pair<uint64_t, TTileCategory>> Keys;  // sorted
  TBuiltIn() {
    for (size_t i = 0; i < Defs.size(); ++i)
      for (std::string_view rest(Defs[i].Extensions); !rest.empty();) {
        const size_t space = rest.find(' ');
        const std::string_view word = rest.substr(0, space);
        if (const auto key = Packed(std::u16string(word.begin(), word.end())))
          Keys.emplace_back(*key, TTileCategory(i));
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
      }
    std::sort(Keys.begin(), Keys.end());
  }
};

const TBuiltIn& BuiltIns() {
  static const TBuiltIn list;
  return list;
}

}  // namespace categories

using namespace categories;

const char* TileCategoryName(TTileCategory category) { return Defs[size_t(category)].Name; }
const char* TileCategoryShortName(TTileCategory category) { return Defs[size_t(category)].Short; }
uint32_t TileCategoryColour(TTileCategory category) { return Defs[size_t(category)].Colour; }

std::u16string_view ExtensionOf(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::optional<TTileCategory> BuiltInCategory(std::u16string_view extension) {
  const auto key = Packed(extension);
  if (!key) return std::nullopt;
  const auto& keys = BuiltIns().Keys;
  const auto at = std::lower_bound(keys.begin(), keys.end(), std::make_pair(*key, TTileCategory(0)));
  if (at == keys.end() || at->first != *key) return std::nullopt;
  return at->second;
}

TTileCategory TTileCategories::OfName(std::u16string_view name) {
  // NTFS's own files: $MFT, $Bitmap, $UsnJrnl, ...
  if (!name.empty() && name[0] == u'$') return TTileCategory::System;
  // Windows' paging and hibernation files: .sys, but no drivers.
  for (const std::u16string_view own : {u"pagefile.sys", u"hiberfil.sys", u"swapfile.sys"})
    if (name.size() == own.size() && std::equal(name.begin(), name.end(), own.begin(), [](char16_t a, char16_t b) {
          return (a >= u'A' && a <= u'Z' ? char16_t(a - u'A' + u'a') : a) == b;
        }))
      return TTileCategory::System;
  const std::u16string_view extension = ExtensionOf(name);
  if (extension.empty()) return TTileCategory::Other;
  if (const auto category = BuiltInCategory(extension)) return *category;
  if (!Classify) return TTileCategory::Other;
  std::u16string key(extension);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; });
  const std::lock_guard<std::mutex> lock(Mutex);
  if (const auto it = Learned.find(key); it != Learned.end()) return it->second;
  ++Calls;
  const TTileCategory category = Classify(key);
  Learned.emplace(std::move(key), category);
  return category;
}

}  // namespace tarvelo
