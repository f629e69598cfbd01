// The scanner's inner loops, sixteen bytes at a time with SSE2 on x86-64
// and a byte at a time elsewhere: skipping whitespace between tokens, and
// finding the next byte of a string body that needs attention (a quote, a
// backslash, a control character or a non-ASCII byte); reading the digits of
// a number eight at a time and the four hex digits of a \u escape by table.
// Loads never reach past `end`.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tarnwick::json::detail {

inline bool is_whitespace(unsigned char c) noexcept {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// True for a byte that ends the plain run of a string body.
inline bool is_string_special(unsigned char c) noexcept {
  return c == '"' || c == '\\' || c < 0x20 || c >= 0x80;
}

#ifdef __SSE2__
inline unsigned first_set_bit(unsigned mask) noexcept {
  return static_cast<unsigned>(__builtin_ctz(mask));
}

inline unsigned whitespace_mask(__m128i block) noexcept {
  const __m128i ws = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\t'))));
  return static_cast<unsigned>(_mm_movemask_epi8(ws));
}

inline unsigned string_special_mask(__m128i block) noexcept {
  // A signed compare below 0x20 catches control characters and, as negative
  // bytes, everything from 0x80 up.
  const __m128i special = _mm_or_si128(
      _mm_cmplt_epi8(block, _mm_set1_epi8(0x20)),
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'))));
  return static_cast<unsigned>(_mm_movemask_epi8(special));
}

inline __m128i load16(const unsigned char* p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

// The first byte at or after `p` that is not whitespace, or `end`.
inline const unsigned char* skip_whitespace(const unsigned char* p, const unsigned char* end) noexcept {
  // Most gaps between tokens are empty or one byte long.
  if (p == end || !is_whitespace(*p)) return p;
  ++p;
  if (p == end || !is_whitespace(*p)) return p;
#ifdef __SSE2__
  while (end - p >= 16) {
    const unsigned other = whitespace_mask(load16(p)) ^ 0xFFFFu;
    if (other != 0) return p + first_set_bit(other);
    p += 16;
  }
#endif
  while (p != end && is_whitespace(*p)) ++p;
  return p;
}

// The first byte at or after `p` for which is_string_special holds, or `end`.
inline const unsigned char* find_string_special(const unsigned char* p, const unsigned char* end) noexcept {
#ifdef __SSE2__
  while (end - p >= 16) {
    const unsigned special = string_special_mask(load16(p));
    if (special != 0) return p + first_set_bit(special);
    p += 16;
  }
#endif
  while (p != end && !is_string_special(*p)) ++p;
  return p;
}

// The run of decimal digits that starts a block of eight bytes: how many
// there are (0 to 8) and the number they spell.
struct DigitRun {
  unsigned length = 0;
  std::uint32_t value = 0;
};

// Whether digit runs can be read eight bytes at a time here.
inline constexpr bool kDigitRunsByWord = std::endian::native == std::endian::little;

// The digit run at `p`, from one eight-byte load: eight bytes must remain.
inline DigitRun digit_run(const unsigned char* p) noexcept {
  DigitRun run;
  std::uint64_t chunk;
  std::memcpy(&chunk, p, 8);
  // A byte is a digit (0x30-0x39) exactly when its high nibble is 3 and
  // adding 6 keeps it 3. A carry out of a non-digit byte can only spoil the
  // bytes after it, which the run does not reach.
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
  constexpr std::uint64_t kZeros = 0x3030303030303030;
  const std::uint64_t other = ((chunk & kHigh) | (((chunk + 0x0606060606060606) & kHigh) >> 4)) ^ 0x3333333333333333;
  run.length = other == 0 ? 8 : static_cast<unsigned>(std::countr_zero(other)) / 8;
  if (run.length == 0) return run;
  // Keep the run in the high bytes with '0's below it, then combine pairs,
  // quads and all eight, one multiply each.
  if (run.length < 8) chunk = (chunk << (8 * (8 - run.length))) | (kZeros >> (8 * run.length));
  chunk = (chunk & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
  chunk = (chunk & 0x00FF00FF00FF00FF) * 6553601 >> 16;
  run.value = static_cast<std::uint32_t>((chunk & 0x0000FFFF0000FFFF) * 42949672960001 >> 32);
  return run;
}

// Each byte's value as a hex digit, or 0xF0 for a byte that is not one.
inline constexpr std::array<std::uint8_t, 256> kHexDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned lower = byte | 0x20;
    values[byte] = byte >= '0' && byte <= '9'   ? static_cast<std::uint8_t>(byte - '0')
                   : lower >= 'a' && lower <= 'f' ? static_cast<std::uint8_t>(lower - 'a' + 10)
                                                  : std::uint8_t{0xF0};
  }
  return values;
}();

// The number four hex digits at `p` spell, or -1 when one of them is not a
// hex digit; four bytes must remain.
inline int hex4_value(const unsigned char* p) noexcept {
  const unsigned a = kHexDigitValues[p[0]], b = kHexDigitValues[p[1]];
  const unsigned c = kHexDigitValues[p[2]], d = kHexDigitValues[p[3]];
  if ((a | b | c | d) & 0xF0) return -1;
  return static_cast<int>(a << 12 | b << 8 | c << 4 | d);
}

}  // namespace tarnwick::json::detail
