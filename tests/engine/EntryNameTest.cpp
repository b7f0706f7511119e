// The table's two forms of a name (one byte per unit, or UTF-16): every name comes back unit
// for unit, compares and converts as its UTF-16 form does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileTable.h"
#include "NameText.h"
#include "TextConv.h"
#include "Upcase.h"

namespace tarvelo {
namespace {

struct TNameCase {
  const char* What;
  std::u16string Name;
  bool Wide;
  const char* Bytes = nullptr;  // of a folder scan: the bytes it was read from
};

std::vector<TNameCase> NameCases() {
  std::u16string latin;
  for (char16_t c = 1; c <= 0xFF; ++c) latin += c;
  std::u16string longWide(255, u'\u00E9');
  longWide.back() = u'\u4E2D';
  return {
      {"empty", u"", false},
      {"ASCII", u"report.txt", false},
      {"every Latin-1 unit but zero, 255 of them", latin, false},
      {"255 units, one above 0xFF at the end", longWide, true},
      {"mixed scripts", u"caf\u00E9 \u8CC7\u6599.doc", true},
      {"first unit above 0xFF", u"\u0100a", true},
      {"lone high surrogate",
       u"a\xD800"
       u"b",
       true},
      {"lone low surrogate at the end", u"x\xDC01", true},
      {"reversed pair", u"\xDE00\xD83D", true},
      {"pair kept as it is", u"\xD83D\xDE00.png", true},
      {"folder scan bytes that are not UTF-8", ToUtf16("bad\xFF\xFE.bin"), true, "bad\xFF\xFE.bin"},
      {"longest name an entry holds", std::u16string(TNameArena::MaxUnits, u'z'), false},
  };
}

TEST(EntryName, EveryNameComesBackAsItWas) {
  TFileTable table;
  std::vector<TFileEntry*> entries;
  const std::vector<TNameCase> cases = NameCases();
  // Twice over, and with odd lengths between them, so that wide names also follow an odd
  // number of bytes and the arena moves on to more blocks.
  for (int round = 0; round < 2; ++round)
    for (const TNameCase& c : cases) {
      TEntryFields fields;
      fields.Name = c.Name.data();
      fields.NameLength = static_cast<uint16_t>(c.Name.size());
      entries.push_back(table.AddEntry(fields));
      fields.Name = u"odd";
      fields.NameLength = 3;
      table.AddEntry(fields);
    }
  for (size_t i = 0; i < entries.size(); ++i) {
    const TNameCase& c = cases[i % cases.size()];
    SCOPED_TRACE(c.What);
    const TNameView name = entries[i]->NameView();
    EXPECT_EQ(name.ToU16String(), c.Name);
    EXPECT_TRUE(name == std::u16string_view(c.Name));
    EXPECT_EQ(name.Wide(), c.Wide);
    EXPECT_EQ(entries[i]->NameLength(), c.Name.size());
    if (name.Wide()) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(name.Utf16()) % alignof(char16_t), 0u);
    }
    EXPECT_EQ(ToUtf8(name), ToUtf8(c.Name));
    std::u16string buffer;
    EXPECT_EQ(name.In(buffer), c.Name);
    if (c.Bytes) {
      EXPECT_EQ(ToUtf8(name), c.Bytes) << "the path a folder scan reaches it by";
    }
  }
}

TEST(EntryName, ComparesAsItsUtf16) {
  // Pairs across the two forms: case folding, a prefix, a zero unit that ends a name, the
  // order of units on each side of 0xFF. Both the tree's order and the exact order of units.
  const std::vector<std::pair<std::u16string, std::u16string>> pairs = {
      {u"abc", u"ABC"},       {u"ab", u"abc"},
      {u"\u00FF", u"\u0100"}, {u"b", u"\u4E2Da"},
      {u"same", u"same"},     {u"", u"a"},
      {u"a\0b", u"a"},        {u"\u00E9t\u00E9", u"\u00C9T\u00C9"},
      {u"\xD800", u"\u00FF"}, {u"x\u0100", u"x\u00FF"},
      {u"\u00E9", u"z"},
  };
  TFileTable table;
  auto add = [&](const std::u16string& name) {
    TEntryFields fields;
    fields.Name = name.data();
    fields.NameLength = static_cast<uint16_t>(name.size());
    return table.AddEntry(fields)->NameView();
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(ToUtf8(a) + " / " + ToUtf8(b));
    const TNameView va = add(a), vb = add(b);
    EXPECT_EQ(sign(CompareNames(va, vb)), sign(CompareNames(a.c_str(), b.c_str())));
    EXPECT_EQ(sign(CompareNames(vb, va)), sign(CompareNames(b.c_str(), a.c_str())));
    EXPECT_EQ(va == vb, a == b);
    EXPECT_EQ(sign(va.compare(vb)), sign(std::u16string_view(a).compare(b)));
    EXPECT_EQ(sign(vb.compare(va)), sign(std::u16string_view(b).compare(a)));
  }
}

}  // namespace
}  // namespace tarvelo
