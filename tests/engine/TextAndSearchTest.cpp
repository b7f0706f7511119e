/*
 * Checks text handling against tables of literal cases: bytes to UTF-16 and back, search patterns
 * on whole paths, and sizes as text. The tests share no state, and failed searches and sizes print
 * their input.
 */
#include <gtest/gtest.h>

#include "FileSearch.h"
#include "Output.h"
#include "TextConv.h"

using namespace tarvelo;

namespace {

TEST(TextConv, RoundTripsEveryByteString) {
  // Some literals are split because a hex escape takes every hex digit after it: without the
  // break, \xA9 would swallow the 89abcdef that follows. The explicit length of 10 keeps the text
  // after the embedded null.
  const std::string cases[] = {"plain", "caf\xC3\xA9", "\xF0\x9F\x98\x80 emoji", "bad \xFF byte", "\xC3 cut",
                               "\xED\xA0\x80 surrogate", "\xC0\xAF overlong", std::string("nul\0inside", 10),
                               "\xE2\x82", "tab\tand\nnewline",
                               // Long enough for the eight-at-a-time path, with other characters at its edges.
                               "0123456789abcdef",
                               "01234567\xC3\xA9"
                               "89abcdefg",
                               "\xFF"
                               "0123456789abcdef\xF0\x9F\x98\x80x"};
  for (const std::string& bytes : cases) EXPECT_EQ(ToUtf8(ToUtf16(bytes)), bytes);
  EXPECT_EQ(ToUtf16("caf\xC3\xA9"), u"caf\u00e9");
  EXPECT_EQ(ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  // A byte that is not valid UTF-8 becomes the low surrogate 0xDC00 plus its value, here 0xDCFF,
  // which is how it finds its way back.
  EXPECT_EQ(ToUtf16("a\xFF"), std::u16string(u"a\xDCFF"));
  // A lone surrogate from an NTFS name that stands for no byte becomes U+FFFD.
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(FileSearch, WildcardAndPlainMatching) {
  struct TCase {
    const char16_t* Search;
    const char16_t* Subject;
    bool Matches;
  };
  // A pattern with wildcards may start anywhere in the path but must reach its end, so "song?"
  // fails on a folder songA; a plain word matches anywhere. In "x;*.wav" the x is held to the end
  // too. Case is ignored for ASCII letters only.
  const TCase cases[] = {
      {u"", u"anything", true},
      {u"*.mp3", u"C:\\Music\\song.MP3", true},
      {u"*.mp3", u"C:\\Music\\song.mp3.txt", false},
      {u"song?", u"C:\\x\\songs", true},
      {u"song?", u"C:\\x\\song", false},
      {u"song?", u"C:\\songA\\b", false},
      {u"abc*", u"C:\\xxabcyy\\z", true},
      {u"abc*", u"C:\\x\\abc", true},
      {u"*.*", u"C:\\no dot", true},
      {u"x;*.wav", u"C:\\a\\b.WAV", true},
      {u"x;  *.wav", u"C:\\a\\b.wav", true},
      {u"x;*.wav", u"C:\\a\\bx", true},
      {u"x;*.wav", u"C:\\a\\xb", false},
      {u"mp3", u"C:\\MP3s\\tune.ogg", true},
      {u"mp3", u"C:\\music\\tune.ogg", false},
      {u"\u00e9t\u00e9", u"C:\\\u00e9t\u00e9.txt", true},
      {u"\u00e9t\u00e9", u"C:\\\u00c9T\u00c9.txt", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TFileSearch(c.Search).Matches(c.Subject), c.Matches) << ToUtf8(c.Search) << " on " << ToUtf8(c.Subject);
}

TEST(CliFormat, SizesInEachUnit) {
  using tarvelo::cli::FormatSizeText;
  struct TCase {
    TDisplayUnit Unit;
    uint64_t Bytes;
    const char* Text;
  };
  // The unit is chosen before rounding, so 1048575 stays in KB and reads 1,024.0. Halves round up:
  // 1280 / 1024 = 1.25 gives 1.3. In MB, 52428 bytes are just under 0.05 and 52429 just over.
  const TCase cases[] = {
      {TDisplayUnit::Dynamic, 0, "0"},
      {TDisplayUnit::Dynamic, 1, "1 Bytes"},
      {TDisplayUnit::Dynamic, 1023, "1,023 Bytes"},
      {TDisplayUnit::Dynamic, 1280, "1.3 KB"},
      {TDisplayUnit::Dynamic, 1048575, "1,024.0 KB"},
      {TDisplayUnit::Dynamic, 1073741823, "1,024.0 MB"},
      {TDisplayUnit::Dynamic, 5000000000000ull, "4,656.6 GB"},
      {TDisplayUnit::Dynamic, ~0ull, "17,179,869,184.0 GB"},
      {TDisplayUnit::Bytes, 0, "0"},
      {TDisplayUnit::Bytes, 1234567, "1,234,567"},
      {TDisplayUnit::KB, 0, "0.0 KB"},
      {TDisplayUnit::KB, 3000000000ull, "2,929,687.5 KB"},
      {TDisplayUnit::MB, 52428, "0.0 MB"},
      {TDisplayUnit::MB, 52429, "0.1 MB"},
      {TDisplayUnit::GB, 0, "0.0 GB"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatSizeText(c.Bytes, c.Unit), c.Text) << c.Bytes;
}

}  // namespace
