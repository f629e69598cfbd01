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

// Every byte above the space is not whitespace: one comparison decides the
// common case, a bit test the rest.
inline bool is_whitespace(unsigned char c) noexcept {
  constexpr std::uint64_t kWhitespace = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\n') |
                                        (std::uint64_t{1} << '\r') | (std::uint64_t{1} << '\t');
  return c <= ' ' && ((kWhitespace >> c) & 1) != 0;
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

#ifdef __SSE2__
// Bytes of `block` at or above `low` (unsigned).
inline __m128i at_least(__m128i block, unsigned char low) noexcept {
  const __m128i bound = _mm_set1_epi8(static_cast<char>(low));
  return _mm_cmpeq_epi8(_mm_max_epu8(block, bound), block);
}

// The bytes of a block that starts on a UTF-8 sequence boundary, as bit masks.
struct Utf8Block {
  unsigned errors;      // a malformed sequence shows at or after its lead
  unsigned leads;       // bytes that start a sequence of two or more
  unsigned long_leads;  // of three or more
  unsigned four_leads;  // of four
};

// Checks every sequence of the block that ends inside it, by the table of
// well-formed sequences: each lead is followed by exactly its continuation
// bytes, and the second byte after E0, ED, F0 and F4 is in its narrower range.
inline Utf8Block utf8_block(__m128i block) noexcept {
  const __m128i leads = at_least(block, 0xC0);
  const __m128i long_leads = at_least(block, 0xE0);
  const __m128i four_leads = at_least(block, 0xF0);
  const __m128i continuation = _mm_andnot_si128(leads, at_least(block, 0x80));
  const __m128i required = _mm_or_si128(_mm_slli_si128(leads, 1),
                                        _mm_or_si128(_mm_slli_si128(long_leads, 2), _mm_slli_si128(four_leads, 3)));
  const __m128i bad_lead = _mm_or_si128(_mm_andnot_si128(at_least(block, 0xC2), leads), at_least(block, 0xF5));
  const auto after = [&](unsigned char lead) { return _mm_slli_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(lead))), 1); };
  const __m128i from_a0 = at_least(block, 0xA0);
  const __m128i from_90 = at_least(block, 0x90);
  const __m128i bad_second = _mm_or_si128(
      _mm_or_si128(_mm_andnot_si128(from_a0, after(0xE0)), _mm_and_si128(from_a0, after(0xED))),
      _mm_or_si128(_mm_andnot_si128(from_90, after(0xF0)), _mm_and_si128(from_90, after(0xF4))));
  const __m128i errors = _mm_or_si128(_mm_xor_si128(required, continuation), _mm_or_si128(bad_lead, bad_second));
  return {static_cast<unsigned>(_mm_movemask_epi8(errors)), static_cast<unsigned>(_mm_movemask_epi8(leads)),
          static_cast<unsigned>(_mm_movemask_epi8(long_leads)), static_cast<unsigned>(_mm_movemask_epi8(four_leads))};
}

// Quotes, backslashes and control characters (below 0x20) of a block.
inline unsigned string_stop_mask(__m128i block) noexcept {
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      control, _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'))))));
}
#endif

// Passes over well-formed text of a string body, sixteen bytes at a time:
// from `p`, on a UTF-8 sequence boundary, to the first quote, backslash or
// control character, or to the first sequence not shown well-formed (one
// that is malformed, or runs into the stop or the last bytes of input), which
// the caller checks byte by byte. Every byte before the result is plain
// ASCII or part of a well-formed sequence; `ascii` is cleared when one was not
// ASCII. The result is at a byte find_string_special would stop at.
inline const unsigned char* skip_string_text(const unsigned char* p, const unsigned char* end, bool& ascii) noexcept {
#ifdef __SSE2__
  while (end - p >= 16) {
    const __m128i block = load16(p);
    const unsigned stops = string_stop_mask(block);
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if ((stops | high) == 0) {
      p += 16;
      continue;
    }
    const unsigned length = stops == 0 ? 16 : first_set_bit(stops);
    const unsigned before = (1u << length) - 1;  // the bytes before the stop
    if ((high & before) == 0) return p + length;
    ascii = false;
    const Utf8Block utf8 = utf8_block(block);
    if ((utf8.errors & before) != 0) return find_string_special(p, end);
    // A sequence whose lead is among the last bytes before the stop runs
    // past it: the text ends before that lead.
    const unsigned cut = (utf8.leads & (before ^ (before >> 1))) | (utf8.long_leads & ((before >> 1) ^ (before >> 2))) |
                         (utf8.four_leads & ((before >> 2) ^ (before >> 3)));
    const unsigned kept = cut == 0 ? length : first_set_bit(cut);
    if (length < 16) return p + kept;
    p += kept;
  }
#else
  (void)ascii;
#endif
  return find_string_special(p, end);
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

// Each byte's value as the first and as the second hex digit of a byte
// (shifted or not), or 0x100 for a byte that is not a hex digit: a pair of
// digits is two lookups and an or.
inline constexpr auto kHexDigitPairParts = [] {
  std::array<std::array<std::uint16_t, 256>, 2> parts{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned lower = byte | 0x20;
    const bool digit = byte >= '0' && byte <= '9';
    const bool letter = lower >= 'a' && lower <= 'f';
    const unsigned value = digit ? byte - '0' : lower - 'a' + 10;
    parts[0][byte] = digit || letter ? static_cast<std::uint16_t>(value << 4) : std::uint16_t{0x100};
    parts[1][byte] = digit || letter ? static_cast<std::uint16_t>(value) : std::uint16_t{0x100};
  }
  return parts;
}();

// The number four hex digits at `p` spell, or -1 when one of them is not a
// hex digit; four bytes must remain.
inline int hex4_value(const unsigned char* p) noexcept {
  const auto& [first, second] = kHexDigitPairParts;
  const unsigned high = first[p[0]] | second[p[1]];
  const unsigned low = first[p[2]] | second[p[3]];
  if ((high | low) & 0x100) return -1;
  return static_cast<int>(high << 8 | low);
}

}  // namespace tarnwick::json::detail
