/*
 * Sorts exclusion patterns into those for names and those for paths, and tests a subject against
 * either list until one pattern matches. ExclusionPatterns converts the UTF-8 settings to the form
 * the constructor takes.
 */
#include "Exclusions.h"

#include "FileSearch.h"
#include "TextConv.h"

namespace tarvelo {

namespace {
bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool MatchesAny(const std::vector<std::u16string>& patterns, std::u16string_view subject) {
  for (const std::u16string& pattern : patterns)
    if (WildcardMatch(subject, pattern)) return true;
  return false;
}
}  // namespace

TExclusions::TExclusions(const std::vector<std::u16string>& patterns, char16_t separator) {
  for (std::u16string pattern : patterns) {
    while (pattern.size() > 1 && IsSeparator(pattern.back())) pattern.pop_back();
    if (pattern.empty()) continue;
    // Decided after trailing separators are gone: "build/" becomes the name pattern "build", while
    // "a/build/" stays a path pattern. A lone "/" is kept and counts as a path.
    bool isPath = false;
    for (char16_t& c : pattern) {
      if (!IsSeparator(c)) continue;
      c = separator;
      isPath = true;
    }
    (isPath ? PathPatterns : NamePatterns).push_back(std::move(pattern));
  }
}

bool TExclusions::MatchesName(std::u16string_view name) const { return MatchesAny(NamePatterns, name); }

bool TExclusions::MatchesPath(std::u16string_view path) const { return MatchesAny(PathPatterns, path); }

std::vector<std::u16string> ExclusionPatterns(const std::vector<std::string>& utf8) {
  std::vector<std::u16string> patterns;
  for (const std::string& p : utf8) patterns.push_back(ToUtf16(p));
  return patterns;
}

}  // namespace tarvelo
