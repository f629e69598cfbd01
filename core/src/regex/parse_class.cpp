// Reading bracketed classes: items (single characters, ranges, escapes, ASCII
// classes such as [:alpha:], nested classes), their union, the set operators
// && (intersection), -- (difference) and ~~ (symmetric difference), which bind
// looser than union and associate to the left, and negation of the whole.
// Under case-insensitivity each item is closed under case folding before the
// operators apply, so every class is closed under folding.
#include <array>

#include "regex/parser_impl.hpp"
#include "regex/unicode/properties.hpp"

namespace tarnwick::regex::detail {
namespace {

struct AsciiClass {
  std::string_view name;
  std::array<ClassRange, 4> ranges;
  std::size_t count;
};

constexpr AsciiClass kAsciiClasses[] = {
    {"alnum", {{{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}}, 3},
    {"alpha", {{{'A', 'Z'}, {'a', 'z'}}}, 2},
    {"ascii", {{{0x00, 0x7F}}}, 1},
    {"blank", {{{'\t', '\t'}, {' ', ' '}}}, 2},
    {"cntrl", {{{0x00, 0x1F}, {0x7F, 0x7F}}}, 2},
    {"digit", {{{'0', '9'}}}, 1},
    {"graph", {{{'!', '~'}}}, 1},
    {"lower", {{{'a', 'z'}}}, 1},
    {"print", {{{' ', '~'}}}, 1},
    {"punct", {{{'!', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}}}, 4},
    {"space", {{{'\t', '\r'}, {' ', ' '}}}, 2},
    {"upper", {{{'A', 'Z'}}}, 1},
    {"word", {{{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}}, 4},
    {"xdigit", {{{'0', '9'}, {'A', 'F'}, {'a', 'f'}}}, 3},
};

// parse_class_char's answer for an escape that denotes a class (\d, \p{L}, ...),
// which it has already added to the class being read.
constexpr std::uint32_t kClassEscape = 0xFFFFFFFF;

void combine(char op, RangeSet& left, const RangeSet& right) {
  switch (op) {
    case '&': left.intersect_with(right); break;
    case '-': left.subtract(right); break;
    default: left.symmetric_difference_with(right); break;
  }
}

}  // namespace

std::optional<RangeSet> Parser::parse_bracketed(const Flags& flags) {
  std::size_t open = pos_;
  if (!enter_nesting(open)) return std::nullopt;
  ++pos_;  // '['
  bool negated = false;
  if (peek_is('^')) {
    ++pos_;
    negated = true;
  }
  RangeSet left;     // the result so far, left operand of `op`
  RangeSet current;  // the union being read
  std::optional<char> op;
  bool current_has_items = false;
  for (;;) {
    if (at_end()) return fail("unclosed character class", open);
    // A `]` right after the opening (and `^`) is a member, not the end.
    if (peek() == ']' && (current_has_items || op)) {
      ++pos_;
      break;
    }
    if ((current_has_items || op) && (looking_at("&&") || looking_at("--") || looking_at("~~"))) {
      if (op) {
        combine(*op, left, current);
      } else {
        left = std::move(current);
      }
      op = peek();
      current = RangeSet();
      current_has_items = false;
      pos_ += 2;
      continue;
    }
    if (!parse_class_item(flags, current)) return std::nullopt;
    current_has_items = true;
  }
  if (op) {
    combine(*op, left, current);
  } else {
    left = std::move(current);
  }
  if (negated) left.negate(flags.unicode ? unicode::kMaxCodepoint : 0xFF);
  leave_nesting();
  return left;
}

bool Parser::parse_class_item(const Flags& flags, RangeSet& into) {
  std::size_t at = pos_;
  if (peek() == '[') {
    if (looking_at("[:")) {
      std::optional<RangeSet> posix = parse_posix_class(flags);
      if (failed()) return false;
      if (posix) {
        into.union_with(*posix);
        return true;
      }
    }
    std::optional<RangeSet> nested = parse_bracketed(flags);
    if (!nested) return false;
    into.union_with(*nested);
    return true;
  }
  std::optional<std::uint32_t> lo = parse_class_char(flags, into);
  if (!lo) return false;
  if (*lo == kClassEscape) return true;
  std::uint32_t hi = *lo;
  // `a-z` is a range; a `-` before `]` or starting `--` is not.
  if (peek_is('-') && pos_ + 1 < src_.size() && src_[pos_ + 1] != ']' && src_[pos_ + 1] != '-') {
    ++pos_;
    if (peek_is('[')) return fail_here("a class range cannot end with a class"), false;
    std::size_t end_at = pos_;
    std::optional<std::uint32_t> end = parse_class_char(flags, into);
    if (!end) return false;
    if (*end == kClassEscape) return fail("a class range cannot end with a class", end_at), false;
    hi = *end;
    if (hi < *lo) return fail("invalid class range: the start is greater than the end", at), false;
  }
  RangeSet range(*lo, hi);
  fold(flags, range);
  into.union_with(range);
  return true;
}

std::optional<std::uint32_t> Parser::parse_class_char(const Flags& flags, RangeSet& into) {
  std::size_t at = pos_;
  if (!peek_is('\\')) {
    std::uint32_t cp = next_codepoint();
    if (!flags.unicode && cp >= 0x80) {
      return fail("a class outside Unicode mode cannot hold a non-ASCII character; write its bytes as \\xHH", at);
    }
    return cp;
  }
  std::optional<Escape> escape = parse_escape(flags, true);
  if (!escape) return std::nullopt;
  switch (escape->kind) {
    case Escape::Kind::Class:
      into.union_with(escape->set);
      return kClassEscape;
    case Escape::Kind::Codepoint:
      if (!flags.unicode && escape->value >= 0x80) {
        return fail("a class outside Unicode mode cannot hold a non-ASCII character; write its bytes as \\xHH", at);
      }
      return escape->value;
    default:
      return escape->value;
  }
}

std::optional<RangeSet> Parser::parse_posix_class(const Flags& flags) {
  std::size_t start = pos_;
  std::size_t p = pos_ + 2;
  bool negated = p < src_.size() && src_[p] == '^';
  if (negated) ++p;
  std::size_t name_start = p;
  while (p < src_.size() && src_[p] >= 'a' && src_[p] <= 'z') ++p;
  if (p == name_start || src_.substr(p, 2) != ":]") return std::nullopt;  // a nested class after all
  std::string_view name = src_.substr(name_start, p - name_start);
  for (const AsciiClass& ascii : kAsciiClasses) {
    if (ascii.name != name) continue;
    RangeSet set;
    for (std::size_t i = 0; i < ascii.count; ++i) set.push(ascii.ranges[i].lo, ascii.ranges[i].hi);
    fold(flags, set);
    if (negated) set.negate(flags.unicode ? unicode::kMaxCodepoint : 0xFF);
    pos_ = p + 2;
    return set;
  }
  return fail("unknown ASCII class [:" + std::string(name) + ":]", start);
}

}  // namespace tarnwick::regex::detail
