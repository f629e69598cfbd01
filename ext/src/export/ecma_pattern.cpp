// Translation of the engine's parsed patterns to ECMA-262 (see ecma_pattern.hpp).
#include "export/ecma_pattern.hpp"

#include <cstdio>

#include "regex/expr.hpp"
#include "regex/options.hpp"
#include "regex/parser.hpp"
#include "regex/range_set.hpp"
#include "regex/unicode/properties.hpp"
#include "regex/utf8.hpp"

namespace tarnwick::schema_export {
namespace {

using regex::ClassRange;
using regex::Expr;
using regex::Look;

// Every class written drops this block. Because ECMA-262 classes without the u flag match UTF-16
// code units, the written class then never matches one half of an astral character.
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateLast = 0xDFFF;
// A negative lookahead of the empty pattern, which always fails. It stands for an empty class or
// an empty alternation.
constexpr const char* kNothing = "(?!)";
// Holds only where no code unit at all follows, that is at the very end of the text, whatever the
// flags are. `[\s\S]` matches every code unit.
constexpr const char* kTextEnd = "(?![\\s\\S])";

bool plain_ascii(char32_t c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  for (char safe : std::string_view("_ ,:;=@%'\"<>!#`/"))
    if (c == static_cast<unsigned char>(safe)) return true;
  return false;
}

// The ranges of `set` without the surrogate block.
std::vector<ClassRange> without_surrogates(const regex::RangeSet& set) {
  std::vector<ClassRange> kept;
  for (ClassRange range : set.ranges()) {
    // A range straddling the block is split. Example: 0xD000–0xE000 keeps 0xD000–0xD7FF and
    // 0xE000–0xE000.
    if (range.hi < kSurrogateFirst || range.lo > kSurrogateLast) {
      kept.push_back(range);
      continue;
    }
    if (range.lo < kSurrogateFirst) kept.push_back({range.lo, kSurrogateFirst - 1});
    if (range.hi > kSurrogateLast) kept.push_back({kSurrogateLast + 1, range.hi});
  }
  return kept;
}

std::string class_text(const regex::RangeSet& set) {
  std::vector<ClassRange> ranges = without_surrogates(set);
  // A set made only of surrogates becomes the never-matching `(?!)`.
  if (ranges.empty()) return kNothing;
  if (ranges.size() == 1 && ranges[0].lo == ranges[0].hi) return ecma_literal(ranges[0].lo);
  std::string out = "[";
  for (ClassRange range : ranges) {
    out += ecma_literal(range.lo);
    if (range.hi == range.lo) continue;
    // Two adjacent code points are written as two members without '-', so a–b gives `[ab]`. A
    // wider range gives `a-z`.
    if (range.hi > range.lo + 1) out += '-';
    out += ecma_literal(range.hi);
  }
  return out + "]";
}

// A word boundary (or its negation) for a class of word characters.
std::string boundary(const std::string& word, bool negated) {
  // A boundary holds where exactly one side is a word character: preceded and not followed, or not
  // preceded and followed. The negation holds where both sides are, or neither.
  const std::string before = "(?<=" + word + ")";
  const std::string not_before = "(?<!" + word + ")";
  const std::string after = "(?=" + word + ")";
  const std::string not_after = "(?!" + word + ")";
  if (negated) return "(?:" + before + after + "|" + not_before + not_after + ")";
  return "(?:" + before + not_after + "|" + not_before + after + ")";
}

class Writer {
 public:
  // The expression as an alternation-level text; false when it cannot be written.
  bool alternation(const Expr& expr, std::string& out) {
    // Levels nest as alternation, then sequence, then piece. A nested alternation or concatenation
    // is written inside `(?:…)` by `piece`.
    if (expr.kind != Expr::Kind::Alternate) return sequence(expr, out);
    if (expr.items.empty()) {
      out += kNothing;
      return true;
    }
    for (size_t i = 0; i < expr.items.size(); ++i) {
      if (i) out += '|';
      if (!sequence(expr.items[i], out)) return false;
    }
    return true;
  }

  // Set only by a failure path; it gives the reason when a write returns false.
  std::string why;

 private:
  bool sequence(const Expr& expr, std::string& out) {
    if (expr.kind != Expr::Kind::Concat) return piece(expr, out);
    for (const Expr& item : expr.items)
      if (!piece(item, out)) return false;
    return true;
  }

  bool piece(const Expr& expr, std::string& out) {
    switch (expr.kind) {
      case Expr::Kind::Empty:
        return true;
      case Expr::Kind::Codepoints:
        out += class_text(expr.set);
        return true;
      case Expr::Kind::Bytes:
        why = "it matches raw bytes (Unicode mode switched off), which a JSON string does not have";
        return false;
      case Expr::Kind::Assertion:
        return assertion(expr.look, out);
      case Expr::Kind::Repeat:
        return repeat(expr, out);
      case Expr::Kind::Concat:
      case Expr::Kind::Alternate:
        out += "(?:";
        if (!alternation(expr, out)) return false;
        out += ')';
        return true;
    }
    return false;
  }

  bool repeat(const Expr& expr, std::string& out) {
    // A Repeat holds its operand as its first item. `at` throws if the item is missing.
    const Expr& item = expr.items.at(0);
    std::string inner;
    if (!alternation(item, inner)) return false;
    // A class operand needs no group, so `[a-z]` with `+` gives `[a-z]+`. `(?!)` and every other
    // operand are grouped, so the quantifier never follows a lookaround or a sequence directly.
    const bool single_class = item.kind == Expr::Kind::Codepoints && inner != kNothing;
    out += single_class ? inner : "(?:" + inner + ")";
    out += quantifier(expr.min, expr.max);
    return true;
  }

  // Examples: (0,∞) gives `*`, (1,∞) gives `+`, (0,1) gives `?`, (2,∞) gives `{2,}`, (3,3) gives
  // `{3}` and (2,5) gives `{2,5}`.
  static std::string quantifier(uint32_t min, uint32_t max) {
    if (max == Expr::kUnbounded) {
      if (min == 0) return "*";
      if (min == 1) return "+";
    }
    if (min == 0 && max == 1) return "?";
    // Named, not a temporary: g++ 12 wrongly warns (-Wrestrict) on a literal
    // plus a temporary string.
    const std::string least = std::to_string(min);
    if (max == Expr::kUnbounded) return "{" + least + ",}";
    if (min == max) return "{" + least + "}";
    return "{" + least + "," + std::to_string(max) + "}";
  }

  bool assertion(Look look, std::string& out) {
    static const std::string ascii_word = "[0-9A-Z_a-z]";
    switch (look) {
      case Look::TextStart: out += "^"; return true;
      case Look::TextEnd: out += kTextEnd; return true;
      // Holds where no character other than `\n` precedes, so at the text start or just after
      // `\n`. Only `\n` counts as a line break.
      case Look::LineStart: out += "(?<![^\\n])"; return true;
      case Look::LineEnd: out += "(?![^\\n])"; return true;
      case Look::WordAscii: out += boundary(ascii_word, false); return true;
      case Look::NotWordAscii: out += boundary(ascii_word, true); return true;
      // Unicode boundaries write out the engine's perl-word class in full inside each lookaround.
      case Look::WordUnicode: out += boundary(class_text(regex::unicode::perl_word()), false); return true;
      case Look::NotWordUnicode: out += boundary(class_text(regex::unicode::perl_word()), true); return true;
    }
    return false;
  }
};

}  // namespace

std::string ecma_literal(char32_t c) {
  std::string out;
  if (plain_ascii(c)) {
    out += static_cast<char>(c);
  } else if (c < 0x10000) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
    out += escaped;
  } else {
    regex::utf8::encode(c, out);  // no escape means an astral code point to both ECMA-262 and `re`
  }
  return out;
}

EcmaPattern ecma_pattern(std::string_view pattern_text) {
  EcmaPattern result;
  regex::Result<Expr> parsed = regex::parse(pattern_text, regex::Options{});
  // A parse error returns early with the parser's message in `why`, and nothing is written to
  // `body`.
  if (!parsed) {
    result.why = "the pattern does not compile: " + parsed.error().text();
    return result;
  }
  Writer writer;
  // After a failed write `body` may hold partial text, so `ok` is what callers must check.
  result.ok = writer.alternation(parsed.value(), result.body);
  result.why = writer.why;
  return result;
}

std::string whole_text(std::string_view body) {
  // Example: body `a|b` gives `^(?:a|b)(?![\s\S])`. The group makes both anchors apply to every
  // alternative.
  return "^(?:" + std::string(body) + ")" + kTextEnd;
}

}  // namespace tarnwick::schema_export
