// Reading the structure of a pattern: alternation, concatenation, groups and
// their flags, repetitions, and the atoms between them. Bracketed classes and
// escapes are read in parse_class.cpp and parse_escape.cpp.
#include "regex/parser.hpp"

#include <algorithm>

#include "regex/parser_impl.hpp"
#include "regex/unicode/properties.hpp"
#include "regex/utf8.hpp"

namespace tarnwick::regex {

// Builds a fresh Parser for each call, so the nesting depth, the set of group names and the
// recorded error never carry over from one pattern to the next.
Result<Expr> parse(std::string_view pattern, const Options& options) {
  return detail::Parser(pattern, options).run();
}

namespace detail {
namespace {

// The largest count a counted repetition may give; parse_counted clamps larger numbers to this
// value while reading them, then reports them.
constexpr std::uint32_t kMaxRepeat = 100'000;

bool is_verbose_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Converts a byte offset into a code point offset by counting the bytes before it that are not
// UTF-8 continuation bytes (10xxxxxx); for the bytes C3 A9 2A of "é*", offset 2 gives 1.
std::size_t codepoint_index(std::string_view text, std::size_t byte_pos) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < byte_pos && i < text.size(); ++i) {
    if ((static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

// Validates the whole pattern as UTF-8 before reading any of it, so the reader only ever decodes
// checked text; an invalid sequence is reported at its code point offset.
Result<Expr> Parser::run() {
  for (std::size_t i = 0; i < src_.size();) {
    utf8::Decoded d = utf8::decode(src_, i);
    if (d.cp == utf8::kInvalid) return Error{"invalid UTF-8 in the pattern", codepoint_index(src_, i)};
    i += d.length;
  }
  Flags flags;
  flags.unicode = options_.unicode;
  std::optional<Expr> expr = parse_alternation(flags, std::nullopt);
  // A failed parse has gone through fail, which stored its first error in error_.
  if (!expr) return *error_;
  return std::move(*expr);
}

std::uint32_t Parser::next_codepoint() {
  utf8::Decoded d = utf8::decode(src_, pos_);
  pos_ += d.length;
  return d.cp;
}

// Keeps only the first error, so the failures of callers that unwind after it cannot replace the
// real cause; the position is stored as a code point offset.
std::nullopt_t Parser::fail(std::string what, std::size_t byte_pos) {
  if (!error_) error_ = Error{std::move(what), codepoint_index(src_, byte_pos)};
  return std::nullopt;
}

// Groups and bracketed classes share one depth counter; with the default limit of 250, the 251st
// level open at once fails.
bool Parser::enter_nesting(std::size_t byte_pos) {
  if (++depth_ <= options_.nest_limit) return true;
  fail("the pattern nests deeper than the limit of " + std::to_string(options_.nest_limit), byte_pos);
  return false;
}

// Skips whitespace and # comments only in verbose mode; a comment stops before its newline, which
// the loop then skips as whitespace. It is called only before each item of a sequence.
void Parser::skip_verbose(const Flags& flags) {
  if (!flags.verbose) return;
  while (!at_end()) {
    if (is_verbose_space(peek())) {
      ++pos_;
    } else if (peek() == '#') {
      while (!at_end() && peek() != '\n') ++pos_;
    } else {
      return;
    }
  }
}

// Takes the flags by value, so a flag-only group such as (?i) changes them for the rest of this
// sequence and no further. Each '|' closes the current branch, so "a|" gives two branches, the
// second an empty concatenation. With open_pos set, reaching the end is an unclosed group and a
// ')' stops the loop without consuming it; at the top level a ')' is an error.
std::optional<Expr> Parser::parse_alternation(Flags flags, std::optional<std::size_t> open_pos) {
  std::vector<Expr> branches;
  std::vector<Expr> concat;
  LastItem last = LastItem::Nothing;
  for (;;) {
    skip_verbose(flags);
    if (at_end()) {
      if (open_pos) return fail("unclosed group", *open_pos);
      break;
    }
    char c = peek();
    if (c == ')') {
      if (!open_pos) return fail_here("unmatched closing parenthesis");
      break;
    }
    if (c == '|') {
      ++pos_;
      branches.push_back(Expr::concat(std::move(concat)));
      concat.clear();
      // A new branch has nothing to repeat, so "a|*" fails.
      last = LastItem::Nothing;
      continue;
    }
    if (c == '(') {
      if (!parse_group(flags, concat, last)) return std::nullopt;
      continue;
    }
    // A '{' is always read as a repetition, so a leading "{" is refused as a repetition without an
    // expression.
    if (c == '*' || c == '+' || c == '?' || c == '{') {
      if (!parse_repetition(concat, last)) return std::nullopt;
      continue;
    }
    std::optional<Expr> atom = parse_atom(flags);
    if (!atom) return std::nullopt;
    concat.push_back(std::move(*atom));
    last = LastItem::Atom;
  }
  branches.push_back(Expr::concat(std::move(concat)));
  return Expr::alternate(std::move(branches));
}

// Takes the enclosing flags by reference because a flag-only group changes them. Capturing, named
// and non-capturing groups all push just their body onto concat; a name is only checked and
// remembered.
bool Parser::parse_group(Flags& flags, std::vector<Expr>& concat, LastItem& last) {
  std::size_t open = pos_;
  ++pos_;
  Flags inner = flags;
  if (peek_is('?')) {
    ++pos_;
    if (looking_at("P<")) {
      pos_ += 2;
      if (!parse_group_name(open)) return false;
    } else if (looking_at("P=") || looking_at("P>")) {
      return fail("backreferences are not supported", open), false;
    } else if (looking_at("<=") || looking_at("<!")) {
      return fail("look-behind assertions are not supported", open), false;
    } else if (peek_is('<')) {
      ++pos_;
      if (!parse_group_name(open)) return false;
    } else if (peek_is('=') || peek_is('!')) {
      return fail("look-ahead assertions are not supported", open), false;
    } else if (peek_is('>')) {
      return fail("atomic groups are not supported", open), false;
    } else if (peek_is('#')) {
      return fail("comment groups are not supported; write comments in verbose mode (?x)", open), false;
    } else {
      std::optional<Flags> parsed = parse_flags(flags, open);
      if (!parsed) return false;
      // parse_flags consumed either ':' or ')'; the byte before the cursor tells which. A ')'
      // makes a flag-only group, after which nothing can be repeated, so "(?i)*" fails.
      if (src_[pos_ - 1] == ')') {
        flags = *parsed;
        last = LastItem::Nothing;
        return true;
      }
      inner = *parsed;
    }
  }
  if (!enter_nesting(open)) return false;
  std::optional<Expr> body = parse_alternation(inner, open);
  leave_nesting();
  if (!body) return false;
  // parse_alternation stopped at this ')' without consuming it.
  ++pos_;  // the closing parenthesis
  concat.push_back(std::move(*body));
  last = LastItem::Atom;
  return true;
}

// Flags after '-' are turned off: "(?i-s:" sets case_insensitive and clears dot_all. "(?:" alone
// is accepted, making a group with unchanged flags. "(?)", a second '-', a '-' just before ':' or
// ')', and a letter given twice, even as in "(?i-i)", are errors.
std::optional<Flags> Parser::parse_flags(Flags flags, std::size_t open_pos) {
  bool negated = false;
  bool dangling_negation = false;
  bool any = false;
  std::string seen;
  for (;;) {
    if (at_end()) return fail("unclosed group", open_pos);
    char c = peek();
    if (c == ':' || c == ')') {
      if (dangling_negation) return fail_here("a flag negation must be followed by a flag");
      if (!any && c == ')') return fail("empty flag group", open_pos);
      ++pos_;
      return flags;
    }
    std::size_t at = pos_;
    if (c == '-') {
      if (negated) return fail_here("repeated flag negation");
      negated = dangling_negation = true;
      ++pos_;
      continue;
    }
    bool* flag = nullptr;
    switch (c) {
      case 'i': flag = &flags.case_insensitive; break;
      case 'm': flag = &flags.multi_line; break;
      case 's': flag = &flags.dot_all; break;
      case 'x': flag = &flags.verbose; break;
      case 'U': flag = &flags.swap_greed; break;
      case 'u': flag = &flags.unicode; break;
      default: {
        std::size_t start = pos_;
        next_codepoint();
        return fail("unknown flag '" + std::string(src_.substr(start, pos_ - start)) + "'", at);
      }
    }
    if (seen.find(c) != std::string::npos) return fail(std::string("repeated flag '") + c + "'", at);
    seen.push_back(c);
    *flag = !negated;
    any = true;
    dangling_negation = false;
    ++pos_;
  }
}

// A name holds ASCII letters, '_', digits after the first character, and any non-ASCII code point.
// Names are checked against every earlier group name in the pattern, not just those in the same
// scope.
bool Parser::parse_group_name(std::size_t open_pos) {
  std::size_t start = pos_;
  while (!at_end() && peek() != '>') {
    std::size_t at = pos_;
    std::uint32_t cp = next_codepoint();
    bool letter = cp == '_' || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z') || cp >= 0x80;
    bool digit = cp >= '0' && cp <= '9';
    if (!letter && !(digit && at != start)) return fail("invalid character in a group name", at), false;
  }
  if (at_end()) return fail("unclosed group name", open_pos), false;
  if (pos_ == start) return fail_here("empty group name"), false;
  std::string name(src_.substr(start, pos_ - start));
  if (!group_names_.insert(name).second) return fail("duplicate group name \"" + name + "\"", start), false;
  ++pos_;  // '>'
  return true;
}

// Lazy repetitions match the same texts as greedy ones, so the '?' is consumed and dropped. "a**"
// is refused while "(a*)*" is accepted, because a group sets last to Atom. Since last is Atom
// here, concat is not empty.
bool Parser::parse_repetition(std::vector<Expr>& concat, LastItem& last) {
  std::size_t start = pos_;
  if (last == LastItem::Repetition) {
    return fail_here("a repetition cannot directly follow another repetition; wrap the first in a group"), false;
  }
  if (last == LastItem::Nothing) return fail_here("repetition operator without an expression to repeat"), false;
  std::uint32_t min = 0;
  std::uint32_t max = Expr::kUnbounded;
  char c = peek();
  if (c == '{') {
    auto counts = parse_counted(start);
    if (!counts) return false;
    min = counts->first;
    max = counts->second;
  } else {
    ++pos_;
    if (c == '+') min = 1;
    if (c == '?') max = 1;
  }
  if (peek_is('?')) {
    ++pos_;  // lazy: the same language
  } else if (peek_is('+')) {
    return fail_here("possessive repetitions are not supported"), false;
  }
  // The repetition applies only to the last atom: in "ab*" only b is repeated.
  concat.back() = Expr::repeat(std::move(concat.back()), min, max);
  last = LastItem::Repetition;
  return true;
}

// Accepts {n}, {n,}, {,m} and {n,m}; "{,5}" gives 0 to 5, "{,}" gives 0 to unbounded, and "{}" is
// invalid.
std::optional<std::pair<std::uint32_t, std::uint32_t>> Parser::parse_counted(std::size_t start) {
  ++pos_;  // '{'
  bool too_large = false;
  auto number = [&]() -> std::optional<std::uint32_t> {
    std::size_t digits = pos_;
    std::uint64_t value = 0;
    while (!at_end() && peek() >= '0' && peek() <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(peek() - '0');
      // The digits still go on being consumed after the clamp, so the whole number is read before
      // the limit is reported.
      if (value > kMaxRepeat) {
        too_large = true;
        value = kMaxRepeat;
      }
      ++pos_;
    }
    if (pos_ == digits) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  };
  std::optional<std::uint32_t> min = peek_is(',') ? std::optional<std::uint32_t>(0) : number();
  if (!min) return fail(at_end() ? "unclosed counted repetition" : "invalid counted repetition", start);
  std::optional<std::uint32_t> max = min;
  if (peek_is(',')) {
    ++pos_;
    max = peek_is('}') ? std::optional<std::uint32_t>(Expr::kUnbounded) : number();
    if (!max) return fail(at_end() ? "unclosed counted repetition" : "invalid counted repetition", start);
  }
  if (!peek_is('}')) return fail(at_end() ? "unclosed counted repetition" : "invalid counted repetition", start);
  ++pos_;
  // The limit is reported only after the brace has been read in full, so syntax errors in the
  // braces take precedence.
  if (too_large) return fail("repetition count above the limit of " + std::to_string(kMaxRepeat), start);
  if (*min > *max) return fail("invalid counted repetition: the minimum exceeds the maximum", start);
  return std::pair{*min, *max};
}

std::optional<Expr> Parser::parse_atom(const Flags& flags) {
  switch (peek()) {
    case '[': {
      std::optional<RangeSet> set = parse_bracketed(flags);
      if (!set) return std::nullopt;
      return class_expr(flags, std::move(*set));
    }
    case '.':
      ++pos_;
      return dot(flags);
    case '^':
      ++pos_;
      // Without m, ^ and $ are the same assertions as \A and \z.
      return Expr::assertion(flags.multi_line ? Look::LineStart : Look::TextStart);
    case '$':
      ++pos_;
      return Expr::assertion(flags.multi_line ? Look::LineEnd : Look::TextEnd);
    case '\\': {
      std::optional<Escape> escape = parse_escape(flags, false);
      if (!escape) return std::nullopt;
      switch (escape->kind) {
        case Escape::Kind::Codepoint:
          return literal(flags, escape->value);
        case Escape::Kind::Byte: {
          RangeSet set(escape->value, escape->value);
          fold(flags, set);
          return Expr::bytes(std::move(set));
        }
        case Escape::Kind::Class:
          return class_expr(flags, std::move(escape->set));
        case Escape::Kind::Assertion:
          return Expr::assertion(escape->look);
      }
      return std::nullopt;
    }
    default:
      return literal(flags, next_codepoint());
  }
}

// In Unicode mode, and for ASCII outside it, a literal becomes a one-element class folded for
// case.
Expr Parser::literal(const Flags& flags, std::uint32_t cp) const {
  if (flags.unicode || cp < 0x80) {
    RangeSet set(cp, cp);
    fold(flags, set);
    return class_expr(flags, std::move(set));
  }
  // Outside Unicode mode a non-ASCII character stands for its UTF-8 bytes.
  std::string encoded;
  // For example, U+00E9 becomes the bytes C3 A9, which are matched in order and never folded.
  utf8::encode(cp, encoded);
  std::vector<Expr> bytes;
  for (char b : encoded) {
    auto value = static_cast<std::uint8_t>(b);
    bytes.push_back(Expr::bytes(RangeSet(value, value)));
  }
  return Expr::concat(std::move(bytes));
}

// Only '\n' is left out without s; the full range reaches the largest code point in Unicode mode
// and 0xFF for bytes.
Expr Parser::dot(const Flags& flags) const {
  RangeSet set(0, flags.unicode ? unicode::kMaxCodepoint : 0xFF);
  if (!flags.dot_all) set.subtract(RangeSet('\n', '\n'));
  return class_expr(flags, std::move(set));
}

Expr Parser::class_expr(const Flags& flags, RangeSet set) const {
  return flags.unicode ? Expr::codepoints(std::move(set)) : Expr::bytes(std::move(set));
}

// Outside Unicode mode only ASCII letters fold. The part of each range that overlaps A-Z or a-z is
// added again with the case bit 0x20 flipped. For 'X'-'c' this adds x-z and A-C, and canonicalize
// then merges the overlaps.
void Parser::fold(const Flags& flags, RangeSet& set) const {
  if (!flags.case_insensitive) return;
  if (flags.unicode) {
    unicode::fold_unicode(set);
    return;
  }
  RangeSet folded = set;
  for (const ClassRange& r : set.ranges()) {
    for (std::uint32_t lo : {std::uint32_t{'A'}, std::uint32_t{'a'}}) {
      std::uint32_t from = std::max(r.lo, lo);
      std::uint32_t to = std::min(r.hi, lo + 25);
      if (from <= to) folded.push(from ^ 0x20, to ^ 0x20);
    }
  }
  folded.canonicalize();
  set = std::move(folded);
}

}  // namespace detail
}  // namespace tarnwick::regex
