/*
 * Builds a map from folded extension to MIME type out of the globs2 files of the data folders.
 * XdgDataFolders lists the folders in order of precedence; the constructor reads each one's file
 * and passes the text to AddGlobsText, which settles the weights in Pending before it adds the
 * winners to Types. MimeTypeOf looks up by the same folded key, and SystemMimeGlobs keeps one
 * instance for the process.
 */
#include "MimeGlobs.h"

#include <cstdio>
#include <cstdlib>

#include "FileExtension.h"
#include "TextConv.h"

namespace tarvelo {

namespace {

constexpr size_t MaxFolders = 32;

std::u16string FoldedKey(std::u16string_view extension) {
  char16_t key[MaxExtensionLength];
  return std::u16string(key, FoldExtension(extension, key));
}

// A file that cannot be opened gives empty text, which adds no globs, so a folder without the
// database is no error.
std::string ReadBounded(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return text;
  char buffer[65536];
  while (text.size() < TMimeGlobs::MaxFileBytes) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, file);
    if (n == 0) break;
    text.append(buffer, std::min(n, TMimeGlobs::MaxFileBytes - text.size()));
  }
  std::fclose(file);
  return text;
}

// "*.ext" with nothing that makes it a pattern: ext; otherwise empty.
std::string_view PlainExtensionGlob(std::string_view glob) {
  if (glob.size() < 3 || glob[0] != '*' || glob[1] != '.') return {};
  const std::string_view ext = glob.substr(2);
  // A further dot is refused too: ExtensionOf gives only what follows the last dot, so a key such
  // as "tar.gz" would never be asked for.
  if (ext.find_first_of("*?[]\\.") != std::string_view::npos) return {};
  return ext;
}

}  // namespace

TMimeGlobs::TMimeGlobs(const std::vector<std::string>& dataFolders) {
  size_t folders = 0;
  for (const std::string& folder : dataFolders) {
    if (++folders > MaxFolders) break;
    AddGlobsText(ReadBounded(folder + "/mime/globs2"));
  }
}

void TMimeGlobs::AddGlobsText(std::string_view text) {
  // Within one file the heaviest glob wins; across files the first file's entry does.
  Pending.clear();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const size_t c1 = line.find(':');
    const size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
    // With at most three characters the int below cannot overflow, even when they are not digits,
    // which is checked only after the loop.
    if (c2 == std::string_view::npos || c1 == 0 || c1 > 3) continue;
    int weight = 0;
    bool digits = true;
    for (const char c : line.substr(0, c1)) {
      digits = digits && c >= '0' && c <= '9';
      weight = weight * 10 + (c - '0');
    }
    const std::string_view type = line.substr(c1 + 1, c2 - c1 - 1);
    std::string_view glob = line.substr(c2 + 1);
    // Drops the flags: "50:text/x-c:*.c:cs" leaves "*.c". Without a further colon find gives npos
    // and the glob stays whole.
    glob = glob.substr(0, glob.find(':'));
    const std::string_view ext = PlainExtensionGlob(glob);
    if (!digits || type.empty() || type.find('/') == std::string_view::npos || ext.empty()) continue;
    const std::u16string extension = ToUtf16(ext);
    if (extension.size() > MaxExtensionLength) continue;
    const std::u16string key = FoldedKey(extension);
    // This text's own finds wait in Pending, so whatever is in Types came from an earlier text and
    // stands, whatever its weight.
    if (Types.count(key)) continue;
    auto [it, added] = Pending.try_emplace(key, TType{weight, std::string(type)});
    // On equal weights the earlier line stays: 50 after 50 changes nothing, 60 after 50 replaces
    // it.
    if (!added && weight > it->second.Weight) it->second = TType{weight, std::string(type)};
  }
  for (auto& [key, type] : Pending) Types.emplace(key, std::move(type));
  Pending.clear();
}

std::string_view TMimeGlobs::MimeTypeOf(std::u16string_view extension) const {
  // FoldExtension would cut a longer extension to its first 16 units, which could then match an
  // entry that is not its own.
  if (extension.empty() || extension.size() > MaxExtensionLength) return {};
  const auto it = Types.find(FoldedKey(extension));
  return it == Types.end() ? std::string_view() : std::string_view(it->second.Type);
}

std::vector<std::string> XdgDataFolders() {
#ifdef _WIN32
  return {};
#else
  std::vector<std::string> folders;
  const auto value = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  // Relative entries are to be ignored, as the base directory rules say.
  const auto add = [&](std::string_view list) {
    size_t at = 0;
    while (at <= list.size()) {
      size_t end = list.find(':', at);
      if (end == std::string_view::npos) end = list.size();
      const std::string_view folder = list.substr(at, end - at);
      if (!folder.empty() && folder[0] == '/') folders.emplace_back(folder);
      at = end + 1;
    }
  };
  const std::string home = value("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME counts as unset and falls back to HOME.
  if (!home.empty() && home[0] == '/') folders.push_back(home);
  else if (const std::string h = value("HOME"); !h.empty()) folders.push_back(h + "/.local/share");
  const std::string dirs = value("XDG_DATA_DIRS");
  add(dirs.empty() ? std::string_view("/usr/local/share:/usr/share") : std::string_view(dirs));
  return folders;
#endif
}

const TMimeGlobs& SystemMimeGlobs() {
  // Built once even when several threads make the first call together; later changes to the
  // environment or the files are not seen.
  static const TMimeGlobs globs(XdgDataFolders());
  return globs;
}

}  // namespace tarvelo
