// Quoting names for messages.
#include "errors/quoted.hpp"

#include <cstdint>

namespace tarnwick::errors {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point starting at `at` and advances past it; a malformed
// or truncated sequence yields U+FFFD and consumes one byte.
char32_t next_code_point(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t lead = byte(at);
  // An ASCII byte is its own code point and takes one byte.
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  size_t length;
  char32_t value;
  char32_t minimum;
  // The lead byte's high bits give the sequence length and its payload bits. `minimum` is the
  // smallest value that needs that length, so overlong encodings can be rejected below.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    // A stray continuation byte, or a lead of 0xF8 or above, starts no sequence.
    ++at;
    return kReplacement;
  }
  // A sequence that runs past the end is truncated; consuming one byte lets the remaining bytes be
  // read again as fresh starts.
  if (at + length > text.size()) {
    ++at;
    return kReplacement;
  }
  for (size_t i = 1; i < length; ++i) {
    uint8_t next = byte(at + i);
    // Every byte after the lead must be 10xxxxxx. For C3 41, the 41 fails here, so C3 becomes
    // U+FFFD and 41 is then read as 'A'.
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, values past U+10FFFF and the surrogate range D800..DFFF are not valid scalar
  // values.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++at;
    return kReplacement;
  }
  at += length;
  return value;
}

void append_utf8(std::string& out, char32_t c) {
  // The byte count follows the value's range. The decoder only passes values up to 0x10FFFF, so
  // four bytes always suffice.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void append_hex_escape(std::string& out, char32_t c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kDigits[c & 0xF];
    c >>= 4;
  } while (c != 0);
  out += "\\u{";
  while (count > 0) out += digits[--count];
  out += '}';
}

void append_escaped(std::string& out, char32_t c, IsPrintable is_printable) {
  // The fixed escapes are checked before is_printable, so they apply whatever the callback says
  // about those characters.
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\0': out += "\\0"; return;
    default: break;
  }
  if (is_printable(c)) {
    append_utf8(out, c);
  } else {
    append_hex_escape(out, c);
  }
}

}  // namespace

std::string quoted(std::string_view utf8, IsPrintable is_printable) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  // Each call advances `at` by at least one byte, so the loop ends, even on malformed input.
  for (size_t at = 0; at < utf8.size();) append_escaped(out, next_code_point(utf8, at), is_printable);
  out += '"';
  return out;
}

}  // namespace tarnwick::errors
