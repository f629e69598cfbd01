// The automaton interface: byte classes, the end-of-input class, the anchored
// start, match states, minimality, the failures (Unicode word boundary, size
// limit) and byte mode.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "regex/dfa.hpp"
#include "regex_test_support.hpp"

namespace tarnwick::regex {
namespace {

Dfa dfa_of(std::string_view pattern, const Options& options = {}) {
  Result<Dfa> dfa = build_dfa(pattern, options);
  EXPECT_TRUE(dfa.ok()) << (dfa.ok() ? "" : dfa.error().text());
  return dfa.ok() ? std::move(dfa).value() : Dfa{};
}

TEST(Dfa, LayoutIsCompleteAndDense) {
  for (std::string pattern : {"abc", "[a-z]+@[a-z]+", "\\w+", "(?m)^a$", "(?-u:\\b)x", "\\p{Greek}{2,3}", "x*"}) {
    SCOPED_TRACE(pattern);
    Dfa dfa = dfa_of(pattern);
    ASSERT_GT(dfa.class_count, 0);
    std::set<std::uint32_t> used(dfa.byte_class.begin(), dfa.byte_class.end());
    EXPECT_EQ(used.size(), dfa.class_count);  // dense ids 0..count-1
    EXPECT_EQ(*used.rbegin() + 1u, dfa.class_count);
    EXPECT_EQ(dfa.eoi_class(), dfa.class_count);
    EXPECT_EQ(dfa.transitions.size(), std::size_t{dfa.state_count()} * dfa.stride());
    for (std::uint32_t t : dfa.transitions) EXPECT_LT(t, dfa.state_count());
    EXPECT_LT(dfa.start, dfa.state_count());
    // The dead state is state 0, absorbs every symbol and is no match.
    EXPECT_FALSE(dfa.is_match(Dfa::kDead));
    for (std::uint32_t c = 0; c < dfa.stride(); ++c) EXPECT_EQ(dfa.next(Dfa::kDead, c), Dfa::kDead);
    // Match states come right after it.
    bool seen_other = false;
    for (std::uint32_t s = 1; s < dfa.state_count(); ++s) {
      if (!dfa.is_match(s)) seen_other = true;
      EXPECT_FALSE(seen_other && dfa.is_match(s)) << "state " << s;
    }
  }
}

TEST(Dfa, MatchesAreReportedOneStepLate) {
  // For "ab": the state after "ab" is no match state yet; the end-of-input
  // transition from it is.
  Dfa dfa = dfa_of("ab");
  std::uint32_t s = dfa.next(dfa.next(dfa.start, dfa.byte_class['a']), dfa.byte_class['b']);
  EXPECT_FALSE(dfa.is_match(s));
  EXPECT_TRUE(dfa.is_match(dfa.next(s, dfa.eoi_class())));
  // Without \z, a match of "a" is seen one byte later whatever the byte is.
  Dfa a = dfa_of("a");
  std::uint32_t after_a = a.next(a.start, a.byte_class['a']);
  EXPECT_TRUE(a.is_match(a.next(after_a, a.byte_class['z'])));
  EXPECT_FALSE(a.accepts("az"));  // accepting means matching from the first byte to the last
  EXPECT_TRUE(a.accepts("a"));
}

TEST(Dfa, AcceptsExactlyTheWholeTextMatches) {
  struct Row {
    std::string pattern;
    std::string text;
    bool expected;
  };
  for (const Row& r : std::vector<Row>{
           {"a.c", "abc", true},       {"a.c", "abcd", false},  {"b.*", "abc", false},    {"", "", true},
           {"a|ab", "ab", true},       {"ab|a", "a", true},     {"(?m)a$", "a", true},    {"(?m)^$\\n^b", "\nb", true},
           {"a\\z|b", "b", true},      {"\\Aa", "a", true},     {"a\\A", "a", false},     {"(?-u:\\bx\\b)", "x", true},
           {"(?-u:x\\B)", "x", false}, {"(?-u:\\B)", "", true}, {"é+", "ééé", true},     {"[^a]", "\xFF", false},
       }) {
    SCOPED_TRACE(r.pattern + " on " + test::show(r.text));
    EXPECT_EQ(dfa_of(r.pattern).accepts(r.text), r.expected);
  }
}

TEST(Dfa, MinimalAndCanonical) {
  // Equivalent patterns give the same automaton.
  Dfa a = dfa_of("[ab]*");
  Dfa b = dfa_of("(a|b)*");
  Dfa c = dfa_of("(?:a*b*)*");
  EXPECT_EQ(a.state_count(), 4u);  // dead, start, seen-some (a match one step late), matched-at-end
  for (const Dfa* other : {&b, &c}) {
    EXPECT_EQ(other->byte_class, a.byte_class);
    EXPECT_EQ(other->transitions, a.transitions);
    EXPECT_EQ(other->match, a.match);
    EXPECT_EQ(other->start, a.start);
  }
  // Redundant alternatives collapse.
  EXPECT_EQ(dfa_of("(a|a)*").state_count(), dfa_of("a*").state_count());
  EXPECT_EQ(dfa_of("abc|abc|abc").state_count(), dfa_of("abc").state_count());
}

TEST(Dfa, ByteModeAndTheAnyCharacterPatterns) {
  Options bytes{.unicode = false};
  Dfa any_byte = dfa_of("(?s-u:.)", bytes);
  for (int b = 0; b < 256; ++b) EXPECT_TRUE(any_byte.accepts(std::string(1, static_cast<char>(b)))) << b;
  EXPECT_FALSE(any_byte.accepts(""));
  EXPECT_FALSE(any_byte.accepts("ab"));
  Dfa any_char = dfa_of(
      "(?s-u:[\\x00-\\x7F]|[\\xC2-\\xDF][\\x80-\\xBF]|\\xE0[\\xA0-\\xBF][\\x80-\\xBF]|[\\xE1-\\xEF][\\x80-\\xBF][\\x80-\\xBF]"
      "|\\xF0[\\x90-\\xBF][\\x80-\\xBF][\\x80-\\xBF]|[\\xF1-\\xF3][\\x80-\\xBF][\\x80-\\xBF][\\x80-\\xBF]"
      "|\\xF4[\\x80-\\x8F][\\x80-\\xBF][\\x80-\\xBF]){2,}",
      bytes);
  EXPECT_TRUE(any_char.accepts("aé"));
  EXPECT_TRUE(any_char.accepts("\xED\xA0\x80z"));  // a surrogate's encoding counts as a character
  EXPECT_FALSE(any_char.accepts("é"));             // two bytes, one character
  EXPECT_FALSE(any_char.accepts("\xC0\x80z"));     // overlong
  // Unicode mode on: `.` is a whole character and the same any-character
  // automaton results.
  Dfa dot = dfa_of("(?s:.){2,}");
  EXPECT_EQ(dot.transitions, any_char.transitions);
  EXPECT_EQ(dot.byte_class, any_char.byte_class);
  // With Unicode mode off by option, classes are bytes and \xFF a raw byte.
  EXPECT_TRUE(dfa_of("\\xFF[^a]", bytes).accepts("\xFF\xFE"));
  EXPECT_FALSE(dfa_of("\\w", bytes).accepts("é"));
  EXPECT_FALSE(build_dfa("\\pL", bytes).ok());
}

TEST(Dfa, FailuresAreValues) {
  Result<Dfa> boundary = build_dfa("\\bfoo\\b", Options{});
  ASSERT_FALSE(boundary.ok());
  EXPECT_EQ(boundary.error().text(),
            "a Unicode word boundary cannot be expressed by the automaton; (?-u:\\b) is the ASCII form");
  Result<Dfa> syntax = build_dfa("(a", Options{});
  ASSERT_FALSE(syntax.ok());
  EXPECT_EQ(syntax.error().text(), "unclosed group at position 0");
  // The classic exponential blow-up: 2^21 states.
  Result<Dfa> big = build_dfa("[ab]*a[ab]{20}", Options{});
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().text(), "the automaton exceeds the size limit of 8388608 bytes");
  // The same pattern fits with a smaller exponent, and a tighter limit refuses it.
  EXPECT_TRUE(build_dfa("[ab]*a[ab]{8}", Options{}).ok());
  Options tight;
  tight.dfa_size_limit = 4096;
  EXPECT_FALSE(build_dfa("[ab]*a[ab]{8}", tight).ok());
  // The nesting limit applies as in matching.
  EXPECT_FALSE(build_dfa(std::string(251, '(') + std::string(251, ')'), Options{}).ok());
}

}  // namespace
}  // namespace tarnwick::regex
