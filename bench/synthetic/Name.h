#pragma once
// A file or folder name being made: UTF-16 units in a fixed buffer (NTFS allows 255), so that
// making a name never allocates.
#include <cstdint>
#include <string>

namespace tarvelo::synthetic {

struct TName {
  static constexpr unsigned Max = 255;
  char16_t Units[Max];
  uint16_t Length = 0;

  void Clear() { Length = 0; }
  void Add(char16_t c) {
    if (Length < Max) Units[Length++] = c;
  }
  void Add(const char* ascii) {
    while (*ascii) Add(char16_t(uint8_t(*ascii++)));
  }
  void Add(const char16_t* text) {
    while (*text) Add(*text++);
  }
  void Add(const TName& other) {
    for (unsigned i = 0; i < other.Length; ++i) Add(other.Units[i]);
  }
  void AddNumber(uint64_t value, int minDigits = 1) {
    char digits[24];
    int n = 0;
    do digits[n++] = char('0' + value % 10);
    while ((value /= 10) != 0);
    for (int i = n; i < minDigits; ++i) Add(u'0');
    while (n) Add(char16_t(digits[--n]));
  }
  void AddHex(uint64_t value, int digits, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int i = digits - 1; i >= 0; --i) Add(char16_t(set[(value >> (4 * (i % 16))) & 15]));
  }
  // Where the extension's dot is (Length when there is none; a leading dot starts no extension).
  unsigned ExtensionDot() const {
    for (unsigned i = Length; i-- > 1;)
      if (Units[i] == u'.') return i;
    return Length;
  }
};

// UTF-8 of UTF-16 units (a pair of surrogates as one character).
inline void AppendUtf8(std::string& out, const char16_t* units, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6), out += char(0x80 | (c & 63));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12), out += char(0x80 | ((c >> 6) & 63)), out += char(0x80 | (c & 63));
    } else {
      out += char(0xF0 | c >> 18), out += char(0x80 | ((c >> 12) & 63));
      out += char(0x80 | ((c >> 6) & 63)), out += char(0x80 | (c & 63));
    }
  }
}

// The key under which NTFS would find the name in its folder: case folded (ASCII, Latin-1,
// Greek and Cyrillic, which is all the case the names made here have), then hashed.
uint64_t NameKey(const TName& name);

}  // namespace tarvelo::synthetic
