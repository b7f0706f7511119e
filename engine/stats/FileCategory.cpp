/*
 * Assigns files to categories by extension and supplies each category's key, caption and colour.
 * CategoryOf asks the built-in extension lists first, then looks up a MIME type in the globs and
 * lets CategoryOfMimeType judge it by parts of its name. What neither step recognizes becomes
 * Other. The tables are indexed by the enum's value, so their rows must stay in the enum's order.
 */
#include "FileCategory.h"

#include <initializer_list>
#include <string>
#include <unordered_map>

#include "MimeGlobs.h"

namespace tarvelo {

namespace {

struct TCategoryInfo {
  const char* Key;
  const char* Caption;
  TCategoryColour Colour;
};

// One hue each, far enough apart to tell at a glance, bright: the treemap's cushions darken them.
constexpr TCategoryInfo Categories[FileCategoryCount] = {
    {"images", "Images", {120, 179, 200}},
    {"video", "Video", {270, 170, 240}},
    {"audio", "Audio", {187, 209, 220}},
    {"archives", "Archives", {33, 212, 240}},
    {"documents", "Documents", {222, 181, 240}},
    {"source-code", "Source code", {53, 200, 230}},
    {"executables", "Executables and libraries", {0, 181, 240}},
    {"disk-images", "Disk images and virtual disks", {322, 170, 240}},
    {"system", "System and metadata", {210, 45, 170}},
    {"other", "Other", {40, 38, 200}},
};

// The common extensions of each kind; the MIME globs name the rest.
constexpr const char* BuiltInLists[FileCategoryCount] = {
    "jpg jpeg png gif bmp tif tiff webp heic heif svg ico raw cr2 nef arw dng psd xcf",
    "mp4 mkv avi mov wmv webm m4v mpg mpeg flv 3gp vob",
    "mp3 flac wav ogg oga opus m4a aac wma aiff mid",
    "zip 7z rar tar gz tgz bz2 xz zst lz4 lzma cab deb rpm jar apk",
    "pdf doc docx xls xlsx ppt pptx odt ods odp rtf txt md csv epub tex",
    "c h cpp cc cxx hpp hh cs java py js rs go rb php pl sh swift kt scala lua sql html htm css json xml yaml yml",
    "exe dll so com msi msp o a lib obj pyc class dylib ocx efi",
    "iso img vhd vhdx vmdk vdi qcow2 dmg wim esd",
    "sys log tmp bak ini cfg dat db sqlite lnk cache lock pf etl evtx mui cat manifest blf regtrans-ms",
    "",
};

// The map is built on the first call and only read afterwards; the language makes that
// initialization happen once even when several threads arrive together.
const std::unordered_map<std::u16string, TFileCategory>& BuiltInMap() {
  static const auto map = [] {
    std::unordered_map<std::u16string, TFileCategory> m;
    for (int c = 0; c < FileCategoryCount; ++c) {
      std::u16string word;
      // The loop has no end condition because the terminating zero must still pass through the
      // code that stores a word; otherwise the last extension of each list would be lost.
      for (const char* p = BuiltInLists[c];; ++p) {
        if (*p && *p != ' ') {
          word += char16_t(*p);
          continue;
        }
        // emplace keeps an existing entry, so an extension put in two lists belongs to the earlier
        // category.
        if (!word.empty()) m.emplace(word, TFileCategory(c));
        word.clear();
        if (!*p) break;
      }
    }
    return m;
  }();
  return map;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

const char* CategoryKey(TFileCategory category) { return Categories[int(category)].Key; }
const char* CategoryCaption(TFileCategory category) { return Categories[int(category)].Caption; }
TCategoryColour CategoryColour(TFileCategory category) { return Categories[int(category)].Colour; }

bool BuiltInCategory(std::u16string_view extension, TFileCategory& category) {
  const auto& map = BuiltInMap();
  // The comparison is exact and the lists are in lower case: "jpg" is found, "JPG" is not. On a
  // miss, category is left untouched.
  const auto it = map.find(std::u16string(extension));
  if (it == map.end()) return false;
  category = it->second;
  return true;
}

TFileCategory CategoryOf(std::u16string_view extension, const TMimeGlobs* globs) {
  if (extension.empty()) return TFileCategory::Other;
  TFileCategory category;
  if (BuiltInCategory(extension, category)) return category;
  // The system's globs are consulted only when the caller passes none, and only for extensions the
  // built-in lists lack.
  const TMimeGlobs& from = globs ? *globs : SystemMimeGlobs();
  const std::string_view type = from.MimeTypeOf(extension);
  return type.empty() ? TFileCategory::Other : CategoryOfMimeType(type);
}

// The tests look for substrings that overlap between categories, so the first hit wins and their
// order matters. "image/svg+xml" must meet the image test before "xml" makes it source code, and
// "application/epub+zip" the document test before "zip" makes it an archive.
TFileCategory CategoryOfMimeType(std::string_view t) {
  using C = TFileCategory;
  const auto any = [t](std::initializer_list<std::string_view> parts) {
    for (std::string_view p : parts)
      if (Contains(t, p)) return true;
    return false;
  };
  if (t.starts_with("image/")) return C::Images;
  if (t.starts_with("video/")) return C::Video;
  if (t.starts_with("audio/")) return C::Audio;
  // Office formats are zip files of XML: they are named before the archives and the markup.
  if (t.starts_with("application/pdf") ||
      any({"msword", "ms-excel", "ms-powerpoint", "openxmlformats", "opendocument", "rtf", "epub", "postscript",
           "mobipocket", "sun.xml", "abiword", "x-tex"}))
    return C::Documents;
  // Stands before the archives so that "application/x-raw-disk-image-xz-compressed" is taken for a
  // disk image, although it also contains "compressed".
  if (any({"disk-image", "cd-image", "diskimage", "virtualbox", "qemu-disk", "vmdk", "vhd", "x-ms-wim"}))
    return C::DiskImages;
  if (any({"executable", "sharedlib", "x-object", "x-msi", "x-msdownload", "java-vm", "mach-binary", "x-archive"}))
    return C::Executables;
  if (any({"compressed", "zip", "x-tar", "x-rar", "x-bzip", "x-xz", "zstd", "x-lz", "x-rpm", "binary-package",
           "debian-package", "x-cpio", "x-compress", "x-lha", "x-arj", "java-archive", "x-cab", "ms-cab"}))
    return C::Archives;
  if (t.starts_with("text/x-") || t.starts_with("text/css") || t.starts_with("text/html") ||
      any({"script", "x-perl", "x-php", "x-ruby", "x-python", "json", "xml"}))
    return C::SourceCode;
  // Catches the text types left over, such as "text/plain"; placed any earlier it would also take
  // "text/x-" types away from source code.
  if (t.starts_with("text/")) return C::Documents;
  if (any({"x-trash", "x-desktop", "x-core", "x-sqlite", "x-ms-shortcut"})) return C::System;
  return C::Other;
}

}  // namespace tarvelo
