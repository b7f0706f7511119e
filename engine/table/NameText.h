#pragma once
// The table's names to UTF-8 without widening a one-byte name first.
#include <string>

#include "EntryName.h"
#include "TextConv.h"

namespace tarvelo {

// Into a buffer with room for MaxUtf8Bytes(name.size()) bytes; returns the end.
inline char* WriteUtf8(char* out, TNameView name) {
  if (name.Wide()) return WriteUtf8(out, std::u16string_view(name.Utf16(), name.size()));
  for (const uint8_t *b = name.Latin(), *end = b + name.size(); b != end; ++b) {
    if (*b < 0x80) {
      *out++ = static_cast<char>(*b);
    } else {
      *out++ = static_cast<char>(0xC0 | (*b >> 6));
      *out++ = static_cast<char>(0x80 | (*b & 0x3F));
    }
  }
  return out;
}

inline void AppendUtf8(std::string& out, TNameView name) {
  const size_t at = out.size();
  out.resize(at + MaxUtf8Bytes(name.size()));
  out.resize(WriteUtf8(out.data() + at, name) - out.data());
}

inline std::string ToUtf8(TNameView name) {
  std::string out;
  AppendUtf8(out, name);
  return out;
}

}  // namespace tarvelo
