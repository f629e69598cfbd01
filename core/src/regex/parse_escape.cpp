// Reading escapes: control characters, hexadecimal escapes (\xHH is a raw byte
// outside Unicode mode), escaped punctuation, the Perl classes \d \s \w and
// their negations, Unicode properties \p{...} \P{...}, and the assertions
// \A (start of the text), \z and \Z (both the very end of the text, as \Z is
// to Python's re), \b and \B. Escapes of other features are refused with a
// reason; an octal escape, which re reads, with the hexadecimal escape to
// write instead.
#include "regex/parser_impl.hpp"
#include "regex/unicode/properties.hpp"

namespace tarnwick::regex::detail {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_ascii_alnum(std::uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }

// The value of an octal escape as Python's re reads one, given its first digit
// and the text after it: \0, or in a class any octal digit, followed by up to
// two more octal digits; outside a class three octal digits (\1 to \9 are
// group references otherwise). Values above \377 are no escape to re.
std::optional<unsigned> octal_escape(std::uint32_t first, std::string_view rest, bool in_class) {
  if (first > 0x7F || !is_octal_digit(static_cast<char>(first))) return std::nullopt;
  std::size_t digits = 0;
  while (digits < 2 && digits < rest.size() && is_octal_digit(rest[digits])) ++digits;
  if (first != '0' && !in_class && digits < 2) return std::nullopt;
  unsigned value = first - '0';
  for (std::size_t i = 0; i < digits; ++i) value = value * 8 + static_cast<unsigned>(rest[i] - '0');
  if (value > 0377) return std::nullopt;
  return value;
}

std::string hex_escape(unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return std::string("\\x") + kDigits[value >> 4] + kDigits[value & 0xF];
}

}  // namespace

std::optional<Escape> Parser::parse_escape(const Flags& flags, bool in_class) {
  std::size_t start = pos_;
  ++pos_;  // the backslash
  if (at_end()) return fail("incomplete escape at the end of the pattern", start);
  std::uint32_t c = next_codepoint();
  Escape escape;
  auto codepoint = [&](std::uint32_t value) {
    escape.value = value;
    return escape;
  };
  auto assertion = [&](Look look) -> std::optional<Escape> {
    if (in_class) return fail("an assertion cannot appear in a class", start);
    escape.kind = Escape::Kind::Assertion;
    escape.look = look;
    return escape;
  };
  switch (c) {
    case 'n': return codepoint('\n');
    case 't': return codepoint('\t');
    case 'r': return codepoint('\r');
    case 'f': return codepoint('\f');
    case 'v': return codepoint('\v');
    case 'a': return codepoint('\a');
    case 'x':
    case 'u':
    case 'U': {
      std::optional<std::uint32_t> value = parse_hex(start, static_cast<char>(c));
      if (!value) return std::nullopt;
      if (c == 'x' && !flags.unicode) {
        if (*value > 0xFF) return fail("a hexadecimal escape outside Unicode mode is a byte, at most \\xFF", start);
        escape.kind = Escape::Kind::Byte;
      }
      return codepoint(*value);
    }
    case 'd': case 'D': case 's': case 'S': case 'w': case 'W':
      escape.kind = Escape::Kind::Class;
      escape.set = perl_class(flags, static_cast<char>(c));
      return escape;
    case 'p':
    case 'P': {
      if (!flags.unicode) return fail("Unicode properties are not available outside Unicode mode", start);
      std::optional<RangeSet> set = parse_unicode_property(flags, c == 'P', start);
      if (!set) return std::nullopt;
      escape.kind = Escape::Kind::Class;
      escape.set = std::move(*set);
      return escape;
    }
    case 'A': return assertion(Look::TextStart);
    case 'z': return assertion(Look::TextEnd);
    case 'b': return assertion(flags.unicode ? Look::WordUnicode : Look::WordAscii);
    case 'B': return assertion(flags.unicode ? Look::NotWordUnicode : Look::NotWordAscii);
    case 'Z': return assertion(Look::TextEnd);
    default: break;
  }
  if (std::optional<unsigned> octal = octal_escape(c, src_.substr(pos_), in_class)) {
    return fail("octal escapes are not supported; write " + hex_escape(*octal) + " for the same character", start);
  }
  if (c >= '1' && c <= '9') return fail("backreferences are not supported", start);
  if (c < 0x80 && !is_ascii_alnum(c)) return codepoint(c);
  return fail("unrecognized escape sequence", start);
}

std::optional<std::uint32_t> Parser::parse_hex(std::size_t start, char kind) {
  std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : 8;
  bool braced = peek_is('{');
  if (braced) {
    ++pos_;
    digits = 0;
  }
  std::uint64_t value = 0;
  std::size_t count = 0;
  while (!at_end() && hex_value(peek()) >= 0 && (braced || count < digits)) {
    value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(hex_value(peek())), 0x110000);
    ++count;
    ++pos_;
  }
  if (braced) {
    if (!peek_is('}') || count == 0) return fail("invalid hexadecimal escape", start);
    ++pos_;
  } else if (count != digits) {
    return fail("invalid hexadecimal escape", start);
  }
  if (value > unicode::kMaxCodepoint) return fail("hexadecimal escape beyond U+10FFFF", start);
  return static_cast<std::uint32_t>(value);
}

std::optional<RangeSet> Parser::parse_unicode_property(const Flags& flags, bool negated, std::size_t start) {
  std::string_view body;
  if (peek_is('{')) {
    std::size_t close = src_.find('}', pos_);
    if (close == std::string_view::npos) return fail("unclosed Unicode property", start);
    body = src_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
  } else {
    if (at_end()) return fail("incomplete Unicode property at the end of the pattern", start);
    std::size_t name_start = pos_;
    next_codepoint();
    body = src_.substr(name_start, pos_ - name_start);
  }
  if (!body.empty() && body.front() == '^') {
    negated = !negated;
    body.remove_prefix(1);
  }
  unicode::PropertyResult found;
  std::size_t eq = body.find_first_of("=:");
  if (eq == std::string_view::npos) {
    found = unicode::lookup_property(body);
  } else {
    std::string_view property = body.substr(0, eq);
    if (!property.empty() && property.back() == '!') {
      negated = !negated;
      property.remove_suffix(1);
    }
    found = unicode::lookup_property_value(property, body.substr(eq + 1));
  }
  switch (found.status) {
    case unicode::PropertyLookup::UnknownProperty:
      return fail("unknown Unicode property \"" + std::string(body) + "\"", start);
    case unicode::PropertyLookup::UnknownValue:
      return fail("unknown Unicode property value \"" + std::string(body) + "\"", start);
    case unicode::PropertyLookup::Found:
      break;
  }
  fold(flags, found.set);
  if (negated) found.set.negate(unicode::kMaxCodepoint);
  return std::move(found.set);
}

RangeSet Parser::perl_class(const Flags& flags, char letter) const {
  RangeSet set;
  char lower = static_cast<char>(letter | 0x20);
  if (flags.unicode) {
    set = lower == 'd' ? unicode::perl_digit() : lower == 's' ? unicode::perl_space() : unicode::perl_word();
  } else if (lower == 'd') {
    set = RangeSet('0', '9');
  } else if (lower == 's') {
    set.push('\t', '\r');
    set.push(' ', ' ');
  } else {
    for (auto [lo, hi] : {std::pair{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}) set.push(lo, hi);
  }
  set.canonicalize();
  // The Unicode classes are closed under case-insensitive matching (the
  // Unicode table tests check it): folding them would change nothing and costs more
  // than the rest of compiling (?i)\w.
  if (!flags.unicode) fold(flags, set);
  if (letter != lower) set.negate(flags.unicode ? unicode::kMaxCodepoint : 0xFF);
  return set;
}

}  // namespace tarnwick::regex::detail
