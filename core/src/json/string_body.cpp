// Decoding and counting checked string bodies.
#include "json/string_body.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tarnwick::json {

namespace {

unsigned hex_value(char c) noexcept {
  const unsigned byte = static_cast<unsigned char>(c);
  if (byte <= '9') return byte - '0';
  return (byte | 0x20) - 'a' + 10;
}

// The four hex digits at `digits` (checked by the scanner).
unsigned hex4(const char* digits) noexcept {
  return hex_value(digits[0]) << 12 | hex_value(digits[1]) << 8 | hex_value(digits[2]) << 4 | hex_value(digits[3]);
}

bool is_leading_surrogate(unsigned code_unit) noexcept { return code_unit >= 0xD800 && code_unit <= 0xDBFF; }

// The escape at `body[at]` (a backslash): the code point it stands for and
// the bytes it takes (2, 6, or 12 for a surrogate pair).
struct Escape {
  unsigned code_point;
  std::size_t length;
};

Escape read_escape(std::string_view body, std::size_t at) noexcept {
  switch (body[at + 1]) {
    case 'b': return {'\b', 2};
    case 'f': return {'\f', 2};
    case 'n': return {'\n', 2};
    case 'r': return {'\r', 2};
    case 't': return {'\t', 2};
    case 'u': break;
    default: return {static_cast<unsigned char>(body[at + 1]), 2};  // '"', '\\' or '/'
  }
  const unsigned unit = hex4(body.data() + at + 2);
  if (!is_leading_surrogate(unit)) return {unit, 6};
  const unsigned trailing = hex4(body.data() + at + 8);
  return {0x10000 + ((unit - 0xD800) << 10) + (trailing - 0xDC00), 12};
}

void append_utf8(unsigned code_point, std::string& out) {
  char bytes[4];
  std::size_t length;
  if (code_point < 0x80) {
    bytes[0] = static_cast<char>(code_point);
    length = 1;
  } else if (code_point < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code_point >> 6));
    bytes[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    length = 2;
  } else if (code_point < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code_point >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    length = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (code_point >> 18));
    bytes[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    length = 4;
  }
  out.append(bytes, length);
}

// The position of the next backslash at or after `from`, or the body's size.
std::size_t next_backslash(std::string_view body, std::size_t from) noexcept {
  const std::size_t found = body.find('\\', from);
  return found == std::string_view::npos ? body.size() : found;
}

}  // namespace

void decode_string_body(std::string_view body, std::string& out) {
  out.reserve(out.size() + body.size());
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t escape_at = next_backslash(body, at);
    out.append(body.data() + at, escape_at - at);
    if (escape_at == body.size()) break;
    const Escape escape = read_escape(body, escape_at);
    append_utf8(escape.code_point, out);
    at = escape_at + escape.length;
  }
}

std::size_t utf8_length(std::string_view text) noexcept {
  // Continuation bytes (10xxxxxx) are the ones that start no code point;
  // eight bytes at a time, a continuation byte is one whose top bit is set
  // and whose next bit is not.
  constexpr std::uint64_t kTopBits = 0x8080808080808080;
  std::size_t continuations = 0;
  std::size_t at = 0;
  for (; text.size() - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    continuations += static_cast<std::size_t>(std::popcount(word & ~(word << 1) & kTopBits));
  }
  for (; at < text.size(); ++at) continuations += (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  return text.size() - continuations;
}

std::size_t string_body_length(std::string_view body) noexcept {
  std::size_t length = 0;
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t escape_at = next_backslash(body, at);
    length += utf8_length(body.substr(at, escape_at - at));
    if (escape_at == body.size()) break;
    length += 1;
    at = escape_at + read_escape(body, escape_at).length;
  }
  return length;
}

}  // namespace tarnwick::json
