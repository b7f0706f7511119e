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

  // The full paths of one folder's files all start with the folder's part, so a search looks
  // at that part once per folder and then at each file's name.
  struct TFolder {
    std::u16string Prefix;    // the folder's path with the separator its files' names follow
    bool PlainFound = false;  // the plain text lies within the prefix already
    std::string PlainTail;    // the prefix's last bytes (the text's length less one), folded
  };
  TFolder PrepareFolder(std::u16string prefix) const;
  // The same as Matches(folder.Prefix + name).
  bool Matches(const TFolder& folder, std::u16string_view name) const;

private:
  bool MatchesWildcard(std::u16string_view subject) const;

  bool IsEmpty = true;
  bool IsWildcard = false;
  std::vector<std::u16string> Alternatives;  // wildcard patterns
  std::string Needle;                        // plain text, folded
};

// The whole subject against one pattern: "*" any run (also none), "?" exactly one unit, other
// units compared through the case table.
bool WildcardMatch(std::u16string_view subject, std::u16string_view pattern);

}  // namespace tarvelo
