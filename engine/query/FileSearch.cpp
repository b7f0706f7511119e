/*
 * Decides whether a file's path or name passes the search text. The constructor sorts the text
 * into empty, plain or wildcard and prepares either a folded UTF-8 needle or a list of patterns,
 * which the const matching methods then read. To test many files of one folder, a caller passes
 * its path to PrepareFolder once and then gives the result to Matches with each name. The buffers
 * for folded text and joined paths belong to the thread, so threads can share one search object.
 */
#include "FileSearch.h"

#include "TextConv.h"
#include "Upcase.h"

namespace tarvelo {

namespace {
char FoldAscii(char16_t c) { return static_cast<char>(c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c); }

// Bytes of 0x80 and above come through unchanged, so multi-byte UTF-8 sequences survive the
// folding.
void FoldAscii(std::string& text, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i) text[i] = FoldAscii(char16_t(text[i]));
}

// AppendUtf8 and then FoldAscii on what it appended, in one pass while the text is ASCII.
void AppendFoldedUtf8(std::string& out, std::u16string_view text) {
  const size_t start = out.size();
  out.resize(start + text.size());
  size_t i = 0;
  for (; i < text.size() && text[i] < 0x80; ++i) out[start + i] = FoldAscii(text[i]);
  if (i == text.size()) return;
  // Cuts off the slots reserved for the rest, so that AppendUtf8 continues right behind the ASCII
  // part already folded.
  out.resize(start + i);
  AppendUtf8(out, text.substr(i));
  FoldAscii(out, start + i);
}

// Reused per thread: a search over millions of names allocates nothing per name.
std::string& Scratch8() {
  // Callers on one thread share this buffer: a result must be used up before the next call.
  thread_local std::string text;
  text.clear();
  return text;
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
  // Only the first alternative gets the star: "a?;b" becomes "*a?" and "b", and "b" must then
  // equal the whole subject.
  if (pattern[0] != u'*') pattern.insert(pattern.begin(), u'*');
  size_t from = 0;
  for (;;) {
    const size_t semicolon = pattern.find(u';', from);
    std::u16string_view part(pattern.data() + from,
                             (semicolon == std::u16string::npos ? pattern.size() : semicolon) - from);
    while (!part.empty() && part.front() == u' ') part.remove_prefix(1);
    // An empty part is stored too: "*.c;" yields "*.c" and "", and the latter matches just an
    // empty subject.
    Alternatives.emplace_back(part);
    if (semicolon == std::u16string::npos) break;
    from = semicolon + 1;
  }
}

bool TFileSearch::Matches(std::u16string_view subject) const {
  if (IsEmpty) return true;
  if (IsWildcard) return MatchesWildcard(subject);
  std::string& folded = Scratch8();
  AppendFoldedUtf8(folded, subject);
  return folded.find(Needle) != std::string::npos;
}

TFileSearch::TFolder TFileSearch::PrepareFolder(std::u16string prefix) const {
  TFolder folder;
  if (!IsEmpty && !IsWildcard) {
    std::string folded = ToUtf8(prefix);
    FoldAscii(folded);
    folder.PlainFound = folded.find(Needle) != std::string::npos;
    // A match that starts in the prefix and ends in a name starts within these bytes.
    const size_t tail = std::min(folded.size(), Needle.size() - 1);
    // With the needle "B/CD" and the prefix "/a/b/", the tail is the three bytes "/B/"; the name
    // "cde" makes it "/B/CDE", which holds the needle. One byte less would lose matches across the
    // boundary.
    folder.PlainTail = folded.substr(folded.size() - tail);
  }
  folder.Prefix = std::move(prefix);
  return folder;
}

bool TFileSearch::Matches(const TFolder& folder, std::u16string_view name) const {
  if (IsEmpty || folder.PlainFound) return true;
  if (IsWildcard) {
    thread_local std::u16string path;
    path.assign(folder.Prefix).append(name);
    return MatchesWildcard(path);
  }
  std::string& text = Scratch8();
  text.assign(folder.PlainTail);
  AppendFoldedUtf8(text, name);
  return text.find(Needle) != std::string::npos;
}

bool TFileSearch::MatchesWildcard(std::u16string_view subject) const {
  for (const std::u16string& pattern : Alternatives)
    if (pattern == u"*.*" || WildcardMatch(subject, pattern)) return true;
  return false;
}

bool WildcardMatch(std::u16string_view s, std::u16string_view p) {
  // Greedy with backtracking to the last star: linear for most patterns, O(n*m) at worst.
  size_t i = 0, j = 0, starJ = std::u16string_view::npos, starI = 0;
  while (i < s.size()) {
    // The star is tested before equality, so a "*" in the subject cannot use up the pattern's star
    // as a literal.
    if (j < p.size() && p[j] == u'*') {
      starJ = j++;
      starI = i;
    } else if (j < p.size() && (p[j] == u'?' || UpcaseTable[p[j]] == UpcaseTable[s[i]])) {
      ++i;
      ++j;
    } else if (starJ != std::u16string_view::npos) {
      // Gives the last star one more unit and retries behind it: for "aXbc" and "*bc" the star
      // takes "a", then "X", and "bc" fits the rest.
      j = starJ + 1;
      i = ++starI;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == u'*') ++j;
  // Units left in the pattern mean failure: "ab" against "ab?" stops at j = 2 of 3.
  return j == p.size();
}

}  // namespace tarvelo
