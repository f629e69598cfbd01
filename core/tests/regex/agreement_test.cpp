// Differential tests on generated patterns and texts: the DFA (through the
// automaton interface), the matcher's lazy DFA, the NFA simulation and a
// direct reference interpreter of the intermediate form must agree on
// whole-text matching. The reference computes, for each subexpression, the
// set of positions where a match starting at a given position can end; it
// shares no code with the automata beyond the assertion test.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "regex/dfa.hpp"
#include "regex/matcher.hpp"
#include "regex/utf8.hpp"
#include "regex_test_support.hpp"

namespace tarnwick::regex {
namespace {

using Positions = std::set<std::size_t>;

// Declared ahead because ends, ends_from and repeat_ends call one another recursively.
Positions ends(const Expr& e, std::string_view text, std::size_t start);

// The union of the end positions of `e` over every start in `starts`; an empty set of starts gives
// an empty result.
Positions ends_from(const Expr& e, std::string_view text, const Positions& starts) {
  Positions out;
  for (std::size_t p : starts) {
    Positions more = ends(e, text, p);
    out.insert(more.begin(), more.end());
  }
  return out;
}

// Works breadth-first over copy counts: `current` holds the positions after `count` copies. For
// item "a" with min 2, max 3 on "aaaa" from 0, count 1 gives {1}, count 2 gives {2}, count 3 gives
// {3}, and the result is {2,3}.
Positions repeat_ends(const Expr& e, std::string_view text, std::size_t start) {
  const Expr& item = e.items.front();
  Positions current{start};
  Positions result;
  if (e.min == 0) result.insert(start);
  // Before `min` copies every position is expanded again, because the number of copies still
  // matters then.
  Positions seen;  // positions reached after at least `min` copies
  // Once count reaches min, `current` holds only positions never reached before, so the loop ends
  // within text.size() + 1 further rounds however large max is, even when the item can match
  // empty.
  for (std::uint32_t count = 1; count <= e.max && !current.empty(); ++count) {
    Positions next = ends_from(item, text, current);
    if (count >= e.min) {
      Positions fresh;
      for (std::size_t p : next) {
        if (seen.insert(p).second) fresh.insert(p);
      }
      result.insert(next.begin(), next.end());
      next = fresh;  // positions already expanded add nothing new
    }
    current = next;
  }
  return result;
}

Positions ends(const Expr& e, std::string_view text, std::size_t start) {
  switch (e.kind) {
    case Expr::Kind::Empty:
      return {start};
    // Consumes one decoded UTF-8 character, so an invalid sequence or a character outside the set
    // yields no end.
    case Expr::Kind::Codepoints: {
      utf8::Decoded d = utf8::decode(text, start);
      if (d.cp != utf8::kInvalid && e.set.contains(d.cp)) return {start + d.length};
      return {};
    }
    // Consumes exactly one raw byte, whatever UTF-8 structure surrounds it.
    case Expr::Kind::Bytes:
      if (start < text.size() && e.set.contains(static_cast<std::uint8_t>(text[start]))) return {start + 1};
      return {};
    // Assertions consume nothing: they either keep the start position or end the path.
    case Expr::Kind::Assertion:
      if (look_holds(e.look, text, start)) return {start};
      return {};
    case Expr::Kind::Repeat:
      return repeat_ends(e, text, start);
    case Expr::Kind::Concat: {
      Positions current{start};
      // Threads the set of positions through the items in order; once it runs empty, every later
      // item also yields nothing.
      for (const Expr& item : e.items) current = ends_from(item, text, current);
      return current;
    }
    case Expr::Kind::Alternate: {
      Positions out;
      for (const Expr& item : e.items) {
        Positions more = ends(item, text, start);
        out.insert(more.begin(), more.end());
      }
      return out;
    }
  }
  // Reached only for a kind value outside the enumerators handled above.
  return {};
}

// A whole-text match is a path from position 0 whose set of end positions includes the end of the
// text.
bool reference_matches_whole(const Expr& e, std::string_view text) { return ends(e, text, 0).count(text.size()) > 0; }

// Random patterns over a small alphabet, built from every construct the
// automata treat differently.
class PatternGenerator {
 public:
  explicit PatternGenerator(std::uint32_t seed, bool with_unicode_boundary)
      : rng_(seed), unicode_boundary_(with_unicode_boundary) {}

  std::string pattern() { return alternation(3); }

  // Texts are 0 to 6 pieces long. All-ASCII texts draw from the first 7 pieces; the others draw
  // from the first 9 (adding "é" and "\xFF"), or from all 13 when Unicode word boundaries are on.
  std::string text() {
    // With Unicode word boundaries, also word and non-word characters of
    // other lengths, a truncated sequence and a stray continuation byte.
    static const std::vector<std::string> pieces = {"a", "b", "A", " ", "\n", "1", "_", "é", "\xFF",
                                                    "日", "\u2014", "\xC3", "\xA9"};
    std::string out;
    std::size_t length = pick(7);
    bool ascii = pick(2) == 0;  // half the texts are all ASCII
    std::size_t kinds = ascii ? 7 : unicode_boundary_ ? pieces.size() : 9;
    for (std::size_t i = 0; i < length; ++i) out += pieces[pick(kinds)];
    return out;
  }

 private:
  // Uniform in [0, n - 1]; `n` must be at least 1.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  std::string alternation(int depth) {
    std::string out = concat(depth);
    while (pick(4) == 0) out += "|" + concat(depth);
    return out;
  }

  std::string concat(int depth) {
    std::string out;
    // Zero to three items; zero items makes an empty branch, which matches the empty string.
    std::size_t items = pick(4);
    for (std::size_t i = 0; i < items; ++i) out += repeated(depth);
    return out;
  }

  std::string repeated(int depth) {
    // The three empty entries leave an atom unrepeated 3 times in 11.
    static const std::vector<std::string> ops = {"", "", "", "*", "+", "?", "{2}", "{1,3}", "{0,2}", "{2,}", "*?"};
    std::string a = atom(depth);
    return a + ops[pick(ops.size())];
  }

  std::string atom(int depth) {
    std::vector<std::string> atoms = {"a", "b", "A", ".", "[ab]", "[^a]", "\\w", "\\W", "\\d", "\\s", "é",
                                      "(?i:a)", "(?i:é)", "(?s:.)", "^", "$", "(?m:^)", "(?m:$)", "\\A", "\\z",
                                      "(?-u:\\b)", "(?-u:\\B)", "(?-u:\\xFF)", "(?-u:.)", "[a-z&&[^b]]", "\\n",
                                      "[[:upper:]]", "(?i:[B-Z])"};
    if (unicode_boundary_) {
      atoms.push_back("\\b");
      atoms.push_back("\\B");
    }
    // A group is chosen with probability 1/4 only while depth remains; pattern() starts at depth
    // 3, which allows at most three nested groups.
    if (depth > 0 && pick(4) == 0) return "(" + alternation(depth - 1) + ")";
    return atoms[pick(atoms.size())];
  }

  std::mt19937 rng_;
  bool unicode_boundary_;
};

TEST(Agreement, DfaNfaAndReferenceOnGeneratedPatterns) {
  PatternGenerator gen(20240601, false);
  int dfa_built = 0;
  for (int i = 0; i < 600; ++i) {
    std::string pattern = gen.pattern();
    SCOPED_TRACE("pattern " + test::show(pattern));
    Result<Expr> expr = parse(pattern, Options{});
    ASSERT_TRUE(expr.ok()) << expr.error().text();
    Expr whole = test::whole_text(expr.value());
    Nfa nfa = test::nfa_of(pattern, true);
    Result<Dfa> dfa = build_dfa(pattern, Options{});
    if (dfa) {
      ++dfa_built;
    } else {
      // Random patterns occasionally blow up; that must be the size limit.
      ASSERT_EQ(dfa.error().text(), "the automaton exceeds the size limit of 8388608 bytes");
    }
    Result<Matcher> matcher = anchored(pattern);
    ASSERT_TRUE(matcher.ok());
    for (int j = 0; j < 40; ++j) {
      std::string text = gen.text();
      SCOPED_TRACE("text " + test::show(text));
      bool expected = reference_matches_whole(whole, text);
      ASSERT_EQ(test::simulate(nfa, text), expected);
      if (dfa) {
        ASSERT_EQ(dfa.value().accepts(text), expected);
      }
      ASSERT_EQ(matcher.value().matches(text), test::outcome(expected));
    }
  }
  // Requiring 571 or more of 600 automata to build keeps the DFA comparison from being skipped too
  // often.
  EXPECT_GT(dfa_built, 570);
}

TEST(Agreement, UnicodeWordBoundaries) {
  // Only the matcher and the reference are compared here, because build_dfa refuses a Unicode word
  // boundary.
  PatternGenerator gen(77, true);
  for (int i = 0; i < 300; ++i) {
    std::string pattern = gen.pattern();
    SCOPED_TRACE("pattern " + test::show(pattern));
    Result<Expr> expr = parse(pattern, Options{});
    ASSERT_TRUE(expr.ok()) << expr.error().text();
    Expr whole = test::whole_text(expr.value());
    Result<Matcher> matcher = anchored(pattern);
    ASSERT_TRUE(matcher.ok());
    for (int j = 0; j < 30; ++j) {
      std::string text = gen.text();
      SCOPED_TRACE("text " + test::show(text));
      ASSERT_EQ(matcher.value().matches(text), test::outcome(reference_matches_whole(whole, text)));
    }
  }
}

TEST(Agreement, UnanchoredSearchAgreesWithTheReference) {
  PatternGenerator gen(4242, false);
  for (int i = 0; i < 300; ++i) {
    std::string pattern = gen.pattern();
    SCOPED_TRACE("pattern " + test::show(pattern));
    Result<Expr> expr = parse(pattern, Options{});
    ASSERT_TRUE(expr.ok());
    Result<Matcher> matcher = Matcher::compile(pattern);
    ASSERT_TRUE(matcher.ok());
    Nfa nfa = test::nfa_of(pattern, false);
    for (int j = 0; j < 30; ++j) {
      std::string text = gen.text();
      SCOPED_TRACE("text " + test::show(text));
      bool expected = false;
      // The text matches somewhere if a match can start at any position and end anywhere; the loop
      // stops at the first start that has an end. The reference runs on the parsed expression as
      // it is.
      for (std::size_t start = 0; start <= text.size() && !expected; ++start) {
        expected = !ends(expr.value(), text, start).empty();
      }
      ASSERT_EQ(matcher.value().matches(text), test::outcome(expected));
      ASSERT_EQ(test::simulate(nfa, text), expected);
    }
  }
}

TEST(Agreement, ByteModeDfaAgreesWithTheReference) {
  // Unicode mode is off by option. Patterns have 0 to 4 atoms, each starred with probability 1/3,
  // and every one of them must build into a DFA.
  Options bytes{.unicode = false};
  std::mt19937 rng(99);
  const std::vector<std::string> atoms = {"a", "b", ".", "[^a]", "\\xFF", "\\w", "[\\x80-\\xFF]", "\\b",
                                          "(?u:.)", "(?i)a", "(?s:.)", "é"};
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int i = 0; i < 300; ++i) {
    std::string pattern;
    for (std::size_t k = pick(5); k > 0; --k) pattern += atoms[pick(atoms.size())] + (pick(3) == 0 ? "*" : "");
    SCOPED_TRACE("pattern " + test::show(pattern));
    Result<Expr> expr = parse(pattern, bytes);
    ASSERT_TRUE(expr.ok()) << expr.error().text();
    Expr whole = test::whole_text(expr.value());
    Result<Dfa> dfa = build_dfa(pattern, bytes);
    ASSERT_TRUE(dfa.ok()) << dfa.error().text();
    for (int j = 0; j < 30; ++j) {
      std::string text;
      // Texts of 0 to 4 bytes drawn from 8 bytes, including the two bytes of "é" taken separately
      // and the byte 0xFF, so bytes of a split character and invalid UTF-8 both occur.
      for (std::size_t k = pick(5); k > 0; --k) text.push_back("ab\xFF\xC3\xA9\n A"[pick(8)]);
      SCOPED_TRACE("text " + test::show(text));
      ASSERT_EQ(dfa.value().accepts(text), reference_matches_whole(whole, text));
    }
  }
}

}  // namespace
}  // namespace tarnwick::regex
