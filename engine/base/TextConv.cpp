/*
 * Converts names between bytes and UTF-16 without losing bytes that are not valid UTF-8.
 * AppendUtf16 asks DecodeUtf8 for each sequence outside ASCII and escapes a single byte when it is
 * refused; WriteUtf8 undoes this and encodes the rest through PutCodePoint. Both directions
 * reserve the worst case, write in place and then cut the string to what was used.
 */
#include "TextConv.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tarvelo {

namespace {
constexpr char16_t EscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at s (1 to 4) and its code point, or 0 when invalid.
size_t DecodeUtf8(const unsigned char* s, size_t left, char32_t& cp) {
  const unsigned char b = s[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  size_t length;
  char32_t min;
  // The lead byte gives the length and the least code point that needs it. A stray continuation
  // byte or a lead of 0xF8 and above fits no case and is refused.
  if ((b & 0xE0) == 0xC0) length = 2, cp = b & 0x1F, min = 0x80;
  else if ((b & 0xF0) == 0xE0) length = 3, cp = b & 0x0F, min = 0x800;
  else if ((b & 0xF8) == 0xF0) length = 4, cp = b & 0x07, min = 0x10000;
  else return 0;
  if (left < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  // Overlong forms must fail, or they would convert back to fewer bytes: C0 AF would become "/".
  // Encoded surrogates must fail too, since a decoded U+DC80 could not be told from the escape of
  // byte 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Writes cp as UTF-8 (1 to 4 bytes); returns the count.
size_t PutCodePoint(char* out, char32_t cp) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}
}  // namespace

void AppendUtf8CodePoint(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, PutCodePoint(bytes, cp));
}

void AppendUtf16(std::u16string& out, std::string_view bytes) {
  // Never more units than bytes: room first, then the units written in place.
  const size_t at = out.size();
  out.resize(at + bytes.size());
  char16_t* u = out.data() + at;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    if (s[i] < 0x80) {
      *u++ = static_cast<char16_t>(s[i++]);
      continue;
    }
    char32_t cp;
    const size_t length = DecodeUtf8(s + i, n - i, cp);
    // Only one byte is consumed, so decoding resumes at the very next one: FF 41 gives U+DCFF and
    // then "A".
    if (length == 0) {
      *u++ = static_cast<char16_t>(EscapeBase + s[i++]);
      continue;
    }
    i += length;
    if (cp < 0x10000) {
      *u++ = static_cast<char16_t>(cp);
    } else {
      // Split into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D DE00. Two units for
      // four bytes stay within the room reserved.
      cp -= 0x10000;
      *u++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *u++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  out.resize(u - out.data());
}

char* WriteUtf8(char* out, std::u16string_view text) {
  const size_t n = text.size();
  size_t i = 0;
#ifdef __SSE2__
  // Most names are ASCII: eight units at a time while they are.
  for (const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80)); i + 8 <= n; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    // A unit below 0x80 has none of the masked bits, so all 16 mask bits are set only when all
    // eight units are ASCII. Otherwise the loop below takes over from the same i.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128())) != 0xFFFF) break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
    out += 8;
  }
#endif
  for (; i < n; ++i) {
    const char16_t u = text[i];
    if (u < 0x80) {
      *out++ = static_cast<char>(u);
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The pair is tested before the escapes, as a low half such as U+DC80 would otherwise be
      // taken for an escaped byte.
      out += PutCodePoint(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      *out++ = static_cast<char>(u - EscapeBase);  // an escaped byte
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += PutCodePoint(out, 0xFFFD);  // a lone surrogate that stands for no byte
    } else {
      out += PutCodePoint(out, u);
    }
  }
  return out;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
  const size_t at = out.size();
  // Three bytes per unit is the worst case; a surrogate pair needs four for its two units.
  out.resize(at + MaxUtf8Bytes(text.size()));
  out.resize(WriteUtf8(out.data() + at, text) - out.data());
}

}  // namespace tarvelo
