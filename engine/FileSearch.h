#pragma once
// The file list's search filter. A text with "*" or "?" is a wildcard pattern (alternatives
// separated by ";", each with leading blanks ignored, a "*" put in front of the first one when it
// does not start with one, case-insensitive, "*.*" matching everything); any other text is a
// plain substring test on the UTF-8 forms with only a-z folded.
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

class TFileSearch {
 public:
  explicit TFileSearch(std::u16string_view text);
  bool Empty() const { return IsEmpty; }
  bool Matches(std::u16string_view subject) const;

 private:
  bool IsEmpty = true;
  bool IsWildcard = false;
  std::vector<std::u16string> Alternatives;  // wildcard patterns
  std::string Needle;                         // plain text, folded
};

// The whole subject against one pattern: "*" any run (also none), "?" exactly one unit, other
// units compared through the case table.
bool WildcardMatch(std::u16string_view subject, std::u16string_view pattern);

}  // namespace tarvelo
