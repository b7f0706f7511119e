#pragma once
// An entry's name as the table stores it: one byte per UTF-16 unit when every unit is at most
// 0xFF (Latin-1: most names of most volumes), else the UTF-16 units as they came. Both forms
// hold exactly the units they were given, lone surrogates included, so a name of NTFS and a
// folder scan's byte name (its stray bytes as U+DC80 to U+DCFF) read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tarvelo {

class TNameView {
public:
  TNameView() = default;
  TNameView(const void* data, size_t length, bool wide) : Data(data), Length(length), IsWide(wide) {}

  size_t size() const { return Length; }
  bool empty() const { return Length == 0; }
  bool Wide() const { return IsWide; }
  // The stored units: Latin() of a narrow name, Utf16() of a wide one.
  const uint8_t* Latin() const { return static_cast<const uint8_t*>(Data); }
  const char16_t* Utf16() const { return static_cast<const char16_t*>(Data); }

  char16_t operator[](size_t i) const { return IsWide ? Utf16()[i] : char16_t(Latin()[i]); }
  char16_t back() const { return (*this)[Length - 1]; }

  // The name as UTF-16: the stored units when wide, else widened into buffer.
  std::u16string_view In(std::u16string& buffer) const {
    if (IsWide) return {Utf16(), Length};
    buffer.resize(Length);
    for (size_t i = 0; i < Length; ++i) buffer[i] = Latin()[i];
    return buffer;
  }
  void AppendTo(std::u16string& out) const {
    if (IsWide) out.append(Utf16(), Length);
    else out.append(Latin(), Latin() + Length);
  }
  std::u16string ToU16String() const {
    std::u16string s;
    AppendTo(s);
    return s;
  }

  // Order of the code units, as std::u16string_view::compare orders them.
  int compare(TNameView other) const {
    const size_t common = Length < other.Length ? Length : other.Length;
    if (!IsWide && !other.IsWide) {
      if (const int c = common ? std::memcmp(Data, other.Data, common) : 0; c != 0) return c < 0 ? -1 : 1;
    } else {
      for (size_t i = 0; i < common; ++i)
        if ((*this)[i] != other[i]) return (*this)[i] < other[i] ? -1 : 1;
    }
    return Length < other.Length ? -1 : Length > other.Length ? 1 : 0;
  }

  friend bool operator==(TNameView a, std::u16string_view b) {
    if (a.Length != b.size()) return false;
    if (a.IsWide) return std::memcmp(a.Utf16(), b.data(), b.size() * sizeof(char16_t)) == 0;
    for (size_t i = 0; i < b.size(); ++i)
      if (char16_t(a.Latin()[i]) != b[i]) return false;
    return true;
  }
  friend bool operator==(TNameView a, TNameView b) {
    if (a.Length != b.Length) return false;
    if (a.IsWide == b.IsWide) return std::memcmp(a.Data, b.Data, a.Length * (a.IsWide ? 2 : 1)) == 0;
    return a.IsWide ? b == std::u16string_view(a.Utf16(), a.Length) : a == std::u16string_view(b.Utf16(), b.Length);
  }

private:
  const void* Data = nullptr;
  size_t Length = 0;
  bool IsWide = false;
};

// True when the units fit the one-byte form.
inline bool FitsLatin(const char16_t* units, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (units[i] > 0xFF) return false;
  return true;
}

}  // namespace tarvelo
