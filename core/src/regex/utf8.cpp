// UTF-8 of single code points, surrogates included.
#include "regex/utf8.hpp"

namespace tarnwick::regex::utf8 {

// Returns length 0 at the end of the text; any invalid byte yields length 1, so a caller can step
// one byte and resume.
Decoded decode(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return {kInvalid, 0};
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t b0 = byte(pos);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length;
  std::uint32_t cp;
  std::uint32_t min;
  // Lead bytes 0xC0, 0xC1 and those above 0xF4 are refused outright. The min and max check below
  // catches the remaining overlong and too-large forms.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {kInvalid, 1};
  }
  if (text.size() - pos < length) return {kInvalid, 1};
  for (std::size_t i = 1; i < length; ++i) {
    std::uint8_t b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return {kInvalid, 1};
    // E2 82 AC builds 0x02, then 0x82, then 0x20AC. That is at least 0x800, so the result is
    // U+20AC with length 3.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF) return {kInvalid, 1};
  return {cp, length};
}

// Steps back over at most three continuation bytes to a candidate start; the result counts only
// when its decoding ends exactly at pos.
Decoded decode_before(std::string_view text, std::size_t pos) {
  if (pos == 0 || pos > text.size()) return {kInvalid, 0};
  std::size_t start = pos - 1;
  while (start > 0 && pos - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
  Decoded d = decode(text, start);
  if (d.cp != kInvalid && start + d.length == pos) return d;
  return {kInvalid, 1};
}

// Chooses the length from the value and fills in the lead and continuation bits; surrogates are
// encoded like any other code point.
void encode(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t encoded_length(std::uint32_t cp) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

}  // namespace tarnwick::regex::utf8
