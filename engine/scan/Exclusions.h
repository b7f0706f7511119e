#pragma once
// The names and paths that a scan leaves out, as wildcard patterns compared as the file list's
// filter compares them ("*" any run, also none; "?" exactly one unit; case-insensitive), each
// against the whole subject. A pattern with a path separator in it is tested against an item's
// full path, any other against its name alone.
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

class TExclusions {
public:
  TExclusions() = default;
  // separator: the one the table's paths use; "/" and "\" in a pattern both stand for it.
  // Empty patterns are ignored, and a separator at the end of one (a folder's path written so).
  TExclusions(const std::vector<std::u16string>& patterns, char16_t separator);

  bool Empty() const { return NamePatterns.empty() && PathPatterns.empty(); }
  bool HasPathPatterns() const { return !PathPatterns.empty(); }
  bool MatchesName(std::u16string_view name) const;
  bool MatchesPath(std::u16string_view path) const;

private:
  std::vector<std::u16string> NamePatterns;
  std::vector<std::u16string> PathPatterns;
};

// The patterns as the settings and the command line give them (UTF-8; bytes that are not UTF-8
// kept as a folder scan's names keep them).
std::vector<std::u16string> ExclusionPatterns(const std::vector<std::string>& utf8);

}  // namespace tarvelo
