#pragma once
// Lossless conversion between the platform's byte names and UTF-16: a byte that is not part of
// valid UTF-8 becomes the lone surrogate U+DC00 + byte (U+DC80 to U+DCFF) and converts back to
// that byte, so every path built from the table reaches the same file again.
#include <string>
#include <string_view>

namespace tarvelo {

void AppendUtf16(std::u16string& out, std::string_view bytes);
void AppendUtf8(std::string& out, std::u16string_view text);
// The same into a buffer with room for MaxUtf8Bytes(text.size()) bytes; returns the end.
constexpr size_t MaxUtf8Bytes(size_t units) { return 3 * units; }
char* WriteUtf8(char* out, std::u16string_view text);
void AppendUtf8CodePoint(std::string& out, char32_t codePoint);

inline std::u16string ToUtf16(std::string_view bytes) {
  std::u16string out;
  AppendUtf16(out, bytes);
  return out;
}
inline std::string ToUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf8(out, text);
  return out;
}

}  // namespace tarvelo
