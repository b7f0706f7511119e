#pragma once
// What the ncdu export and import share about JSON strings: the bytes a string holds as they
// are, and those it must escape (quote, backslash, control characters), found 16 at a time.
#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tarvelo {

inline bool NeedsJsonEscape(uint8_t c) { return c < 0x20 || c == '"' || c == '\\'; }

// How many bytes from data on need no escape.
inline size_t PlainJsonBytes(const uint8_t* data, size_t count) {
  size_t n = 0;
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
  for (; n + 16 <= count; n += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + n));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                      _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
    if (const int mask = _mm_movemask_epi8(stop)) return n + __builtin_ctz(mask);
  }
#endif
  while (n < count && !NeedsJsonEscape(data[n])) ++n;
  return n;
}

// Whether any of count bytes needs an escape. Reads whole blocks of 16, up to 15 bytes beyond
// count: the caller's buffer must have them (their values do not matter).
inline bool HasJsonEscape(const uint8_t* data, size_t count) {
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
  for (size_t n = 0; n < count; n += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + n));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                      _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if (count - n < 16 ? mask & ((1u << (count - n)) - 1) : mask) return true;
  }
  return false;
#else
  return PlainJsonBytes(data, count) < count;
#endif
}

}  // namespace tarvelo
