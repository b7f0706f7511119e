#pragma once
// The extensions that the freedesktop shared-mime-info database names ("*.ext" globs of each
// data folder's mime/globs2), read by the engine itself so that the window and the command
// line, which has no Qt, give every extension the same kind. Read once; tolerant of missing,
// cut or odd files: what cannot be used is skipped.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvelo {

class TMimeGlobs {
public:
  // The globs2 files of these data folders, the first folder's entry winning.
  explicit TMimeGlobs(const std::vector<std::string>& dataFolders);
  TMimeGlobs() = default;

  // The MIME type of the heaviest glob "*.<extension>" (compared through the case table);
  // empty when none names it.
  std::string_view MimeTypeOf(std::u16string_view extension) const;
  size_t Count() const { return Types.size(); }

  // One globs2 text: "weight:type:glob[:flags]" lines, "#" comments.
  void AddGlobsText(std::string_view text);

  // A file larger than this is read only up to here (the real ones are some 60 KB).
  static constexpr size_t MaxFileBytes = 4u << 20;

private:
  struct TType {
    int Weight;
    std::string Type;
  };
  std::unordered_map<std::u16string, TType> Types;    // by folded extension
  std::unordered_map<std::u16string, TType> Pending;  // of the folder being read
};

// The data folders of the XDG base directories: $XDG_DATA_HOME (else ~/.local/share), then
// $XDG_DATA_DIRS (else /usr/local/share and /usr/share). None on Windows.
std::vector<std::string> XdgDataFolders();
// The globs of XdgDataFolders, read at the first call.
const TMimeGlobs& SystemMimeGlobs();

}  // namespace tarvelo
