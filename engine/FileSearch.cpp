/*
 * Tests a subject against the search text, which the constructor sorts into one of three modes:
 * empty, plain substring or wildcard. Plain text is folded once there and each subject is folded
 * the same way in Matches; wildcards go to WildcardMatch, which reads UpcaseTable, so that table
 * must be filled first.
 */
#include "FileSearch.h"

#include "TextConv.h"
#include "Upcase.h"

namespace tarvelo {

namespace {
// Working on bytes is sound in UTF-8, where the bytes of longer sequences are all above the ASCII
// range.
void FoldAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}
}  // namespace

TFileSearch::TFileSearch(std::u16string_view text) {
  IsEmpty = text.empty();
  if (IsEmpty) return;
  IsWildcard = text.find_first_of(u"*?") != std::u16string_view::npos;
  if (!IsWildcard) {
    Needle = ToUtf8(text);
    FoldAscii(Needle);
    return;
  }
  std::u16string pattern(text);
  // Only the first alternative gets the star: "a?;b?" becomes "*a?" and "b?", so the second must
  // match from the subject's start.
  if (pattern[0] != u'*') pattern.insert(pattern.begin(), u'*');
  size_t from = 0;
  for (;;) {
    const size_t semicolon = pattern.find(u';', from);
    std::u16string_view part(pattern.data() + from,
                             (semicolon == std::u16string::npos ? pattern.size() : semicolon) - from);
    while (!part.empty() && part.front() == u' ') part.remove_prefix(1);
    Alternatives.emplace_back(part);
    if (semicolon == std::u16string::npos) break;
    from = semicolon + 1;
  }
}

bool TFileSearch::Matches(std::u16string_view subject) const {
  if (IsEmpty) return true;
  if (!IsWildcard) {
    std::string folded = ToUtf8(subject);
    FoldAscii(folded);
    return folded.find(Needle) != std::string::npos;
  }
  for (const std::u16string& pattern : Alternatives)
    if (pattern == u"*.*" || WildcardMatch(subject, pattern)) return true;
  return false;
}

bool WildcardMatch(std::u16string_view s, std::u16string_view p) {
  // Greedy with backtracking to the last star: linear for most patterns, O(n*m) at worst.
  size_t i = 0, j = 0, starJ = std::u16string_view::npos, starI = 0;
  while (i < s.size()) {
    if (j < p.size() && p[j] == u'*') {
      starJ = j++;
      starI = i;
    } else if (j < p.size() && (p[j] == u'?' || UpcaseTable[p[j]] == UpcaseTable[s[i]])) {
      ++i;
      ++j;
    } else if (starJ != std::u16string_view::npos) {
      // The last star takes one more unit and the rest is tried again: for "aab" against "*ab",
      // the star first takes nothing, fails at the second "a", then takes one "a" and matches.
      j = starJ + 1;
      i = ++starI;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == u'*') ++j;
  return j == p.size();
}

}  // namespace tarvelo
