// Fuzzes the JSON scanner with the tree builder on arbitrary bytes. Beyond
// "no crash, no leak, no read past the input" (AddressSanitizer), it checks:
// - the discarding builder and the tree builder agree on success, error and
//   offset, and a tree that borrows its texts from the input equals one that
//   copies them;
// - an error is a syntax error with a message, its offset lies within the input
//   (or at its end), and its text can be built;
// - a parsed tree keeps its invariants (int64 versus big integers, ASCII flags,
//   valid UTF-8 texts) and survives a round trip: written back as JSON, once with
//   raw UTF-8 and once with every non-ASCII character escaped, it parses to
//   the very same tree.
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/discard_builder.hpp"
#include "json/document.hpp"
#include "json/position.hpp"
#include "json/scanner.hpp"

namespace {

using namespace tarnwick::json;

// Aborts so the fuzzer records any broken expectation as a crash. It prints no message, so the
// failing input is the only report.
void check(bool condition) {
  if (!condition) std::abort();
}

// Decodes one UTF-8 character (the tree holds only valid UTF-8).
unsigned next_code_point(std::string_view text, std::size_t& i) {
  // Reads bytes as unsigned so the comparisons with 0x80, 0xE0 and 0xF0 do not depend on whether
  // char is signed.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i);
  // An ASCII byte advances by one and is its own code point.
  if (lead < 0x80) return ++i, lead;
  // The lead byte gives the length: at least 0xF0 means four bytes, at least 0xE0 three, anything
  // else two.
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // A sequence cut off by the end of the text aborts instead of reading past it.
  check(i + length <= text.size());
  // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For "ß" (C3 9F), 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x1F = 0xDF.
  unsigned code_point = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    // Every following byte must be a continuation byte of the form 10xxxxxx.
    check((byte(i + k) & 0xC0) == 0x80);
    code_point = code_point << 6 | (byte(i + k) & 0x3F);
  }
  i += length;
  return code_point;
}

void write_escape(std::string& out, unsigned unit) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

void write_string(std::string& out, std::string_view text, bool escape_non_ascii) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 && !escape_non_ascii) {
      out += text[i++];
      continue;
    }
    const unsigned code_point = next_code_point(text, i);
    if (code_point == '"' || code_point == '\\') {
      out += '\\';
      out += static_cast<char>(code_point);
    } else if (code_point < 0x20) {
      write_escape(out, code_point);
    } else if (code_point < 0x80) {
      out += static_cast<char>(code_point);
    } else if (code_point < 0x10000) {
      write_escape(out, code_point);
    } else {
      // Above the BMP, a character becomes a surrogate pair. For U+1F600: 0x1F600 - 0x10000 =
      // 0xF600, high unit 0xD800 + 0x3D = 0xD83D, low unit 0xDC00 + 0x200 = 0xDE00.
      write_escape(out, 0xD800 + ((code_point - 0x10000) >> 10));
      write_escape(out, 0xDC00 + ((code_point - 0x10000) & 0x3FF));
    }
  }
  out += '"';
}

// Writes compact JSON with no whitespace. Members are written in the tree's order, duplicates
// included, so same_tree can compare position by position.
void write(std::string& out, const JsonValue& value, bool escape_non_ascii) {
  switch (value.kind()) {
    case JsonKind::JsonNull: out += "null"; return;
    case JsonKind::JsonBool: out += value.bool_value() ? "true" : "false"; return;
    case JsonKind::JsonInt: out += std::to_string(value.int_value()); return;
    case JsonKind::JsonBigInt: out += value.big_int_digits(); return;
    case JsonKind::JsonFloat: {
      char buffer[40];
      const char* end = std::to_chars(buffer, buffer + sizeof(buffer), value.float_value()).ptr;
      const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
      out += text;
      // The shortest form of a whole double such as 3.0 is "3", which would parse back as an
      // integer. Appending ".0" keeps it a float on the round trip.
      if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
      return;
    }
    case JsonKind::JsonString: write_string(out, value.string_value(), escape_non_ascii); return;
    case JsonKind::JsonArray: {
      out += '[';
      for (std::size_t i = 0; i < value.items().size(); ++i) {
        if (i) out += ',';
        write(out, value.items()[i], escape_non_ascii);
      }
      out += ']';
      return;
    }
    case JsonKind::JsonObject: {
      out += '{';
      for (std::size_t i = 0; i < value.members().size(); ++i) {
        if (i) out += ',';
        write_string(out, value.members()[i].key, escape_non_ascii);
        out += ':';
        write(out, value.members()[i].value, escape_non_ascii);
      }
      out += '}';
      return;
    }
  }
}

// Decodes the whole text, so any invalid UTF-8 aborts through the checks in next_code_point.
void check_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) next_code_point(text, i);
}

void check_invariants(const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::JsonBigInt: {
      const std::string_view digits = value.big_int_digits();
      std::int64_t unused = 0;
      const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), unused);
      // The digits must be consumed entirely and must not fit in int64. A value that fits must
      // have been stored as JsonInt instead.
      check(parsed.ec == std::errc::result_out_of_range && parsed.ptr == digits.data() + digits.size());
      return;
    }
    case JsonKind::JsonString: {
      bool ascii = true;
      // Recomputes the ASCII flag from the bytes and compares it with the stored flag.
      for (const char c : value.string_value()) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      check(ascii == value.string_is_ascii());
      check_text(value.string_value());
      return;
    }
    case JsonKind::JsonArray:
      for (const JsonValue& item : value.items()) check_invariants(item);
      return;
    case JsonKind::JsonObject:
      for (const JsonMember& member : value.members()) {
        check_text(member.key);
        check_invariants(member.value);
      }
      return;
    default:
      return;
  }
}

// Structural equality. Kinds, values, array lengths and member keys must all agree, position by
// position.
bool same_tree(const JsonValue& a, const JsonValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JsonKind::JsonNull: return true;
    case JsonKind::JsonBool: return a.bool_value() == b.bool_value();
    case JsonKind::JsonInt: return a.int_value() == b.int_value();
    case JsonKind::JsonBigInt: return a.big_int_digits() == b.big_int_digits();
    case JsonKind::JsonFloat:
      // Compares bit patterns, so 0.0 and -0.0 differ and identical NaN bits count as equal.
      return std::bit_cast<std::uint64_t>(a.float_value()) == std::bit_cast<std::uint64_t>(b.float_value());
    case JsonKind::JsonString: {
      // Either tree may keep a string undecoded: compare the texts they stand for.
      std::string a_text;
      std::string b_text;
      // string_text may write into the local buffer. The flag and the length are compared as well,
      // so a tree that keeps strings undecoded must report the same values as a decoded one.
      return a.string_text(a_text) == b.string_text(b_text) && a.string_is_ascii() == b.string_is_ascii() &&
             a.string_length() == b.string_length();
    }
    case JsonKind::JsonArray: {
      if (a.items().size() != b.items().size()) return false;
      for (std::size_t i = 0; i < a.items().size(); ++i) {
        if (!same_tree(a.items()[i], b.items()[i])) return false;
      }
      return true;
    }
    case JsonKind::JsonObject: {
      if (a.members().size() != b.members().size()) return false;
      for (std::size_t i = 0; i < a.members().size(); ++i) {
        // Keys are compared in order, so member order and duplicate keys must be kept identically.
        if (a.members()[i].key != b.members()[i].key) return false;
        if (!same_tree(a.members()[i].value, b.members()[i].value)) return false;
      }
      return true;
    }
  }
  // Reached only for a kind the switch does not list.
  return false;
}

// Writes the tree, parses the result with the default storage and requires the same tree back.
void check_round_trip(const JsonValue& root, bool escape_non_ascii) {
  std::string text;
  write(text, root, escape_non_ascii);
  const ParsedDocument again = parse_document(text);
  check(again.ok());
  check(same_tree(root, again.document.root()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ParsedDocument parsed = parse_document(input);
  DiscardBuilder discard;
  const ScanResult scanned = scan(input, discard);
  // The discarding scan and the tree parse must stop with the same error at the same offset. The
  // tree builder therefore may not reject input that the bare scan accepts.
  check(scanned.error == parsed.result.error && scanned.offset == parsed.result.offset);
  if (!parsed.ok()) {
    check(is_syntax_error(parsed.result.error));
    check(!parsed.result.message().empty());
    check(parsed.result.offset <= size);
    // The line counts from 1, and the column can never exceed the input length.
    const TextPosition position = error_position(input, parsed.result.offset);
    check(position.line >= 1 && position.column <= size);
    // The built error text must begin with the result's message.
    check(error_text(input, parsed.result).view().starts_with(parsed.result.message()));
    return 0;
  }
  // On success the parse must have consumed every byte of the input.
  check(parsed.result.offset == size);
  check_invariants(parsed.document.root());
  // Both borrowing modes must produce the tree the copying parse gives, compared through
  // same_tree.
  const ParsedDocument borrowed = parse_document(input, TextStorage::kBorrowInput);
  check(borrowed.ok() && same_tree(parsed.document.root(), borrowed.document.root()));
  const ParsedDocument undecoded = parse_document(input, TextStorage::kBorrowUndecoded);
  check(undecoded.ok() && same_tree(parsed.document.root(), undecoded.document.root()));
  // Round trips once with raw UTF-8 and once with all non-ASCII text escaped.
  check_round_trip(parsed.document.root(), false);
  check_round_trip(parsed.document.root(), true);
  return 0;
}
