// Checking one multi-byte UTF-8 sequence inside a string body, by the table of
// well-formed sequences in the Unicode standard: no overlong forms, no
// surrogates (U+D800..U+DFFF), nothing above U+10FFFF.
#pragma once

#include <cstddef>

namespace tarnwick::json::detail {

enum class Utf8Check { kValid, kInvalid, kTruncated };

struct Utf8Sequence {
  Utf8Check check;
  std::size_t length;  // bytes of the sequence when valid
};

// `p` points at a byte >= 0x80 before `end`. A sequence cut short by the end
// of input (every byte present so far acceptable) is kTruncated.
inline Utf8Sequence check_utf8_sequence(const unsigned char* p, const unsigned char* end) noexcept {
  const unsigned char lead = *p;
  std::size_t length;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {Utf8Check::kInvalid, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (p + i == end) return {Utf8Check::kTruncated, 0};
    const unsigned char low = i == 1 ? second_low : 0x80;
    const unsigned char high = i == 1 ? second_high : 0xBF;
    if (p[i] < low || p[i] > high) return {Utf8Check::kInvalid, 0};
  }
  return {Utf8Check::kValid, length};
}

// The length of the well-formed sequence at `p` (a byte >= 0x80 with three
// more readable after it), or 0 when it is not one: the same verdict as
// check_utf8_sequence, from the code point the bytes spell, in fewer branches.
inline unsigned well_formed_utf8_length(const unsigned char* p) noexcept {
  const unsigned lead = p[0];
  const bool second = (p[1] & 0xC0) == 0x80;
  if (lead < 0xE0) return lead >= 0xC2 && second ? 2 : 0;
  const bool third = (p[2] & 0xC0) == 0x80;
  if (lead < 0xF0) {
    const unsigned code_point = (lead & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    return second && third && code_point >= 0x800 && (code_point < 0xD800 || code_point > 0xDFFF) ? 3 : 0;
  }
  const unsigned code_point = (lead & 0x07) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
  const bool fourth = (p[3] & 0xC0) == 0x80;
  return lead <= 0xF4 && second && third && fourth && code_point >= 0x10000 && code_point <= 0x10FFFF ? 4 : 0;
}

}  // namespace tarnwick::json::detail
