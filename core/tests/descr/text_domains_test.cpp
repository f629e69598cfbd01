// Text automata: the universes, literals, length bounds, patterns through the
// engine, and the product operations. Membership is checked on concrete byte
// strings; equality of reduced automata is checked as language equality.
#include <gtest/gtest.h>

#include <string>

#include "descr/text/text_automaton.hpp"
#include "descr/text/text_sources.hpp"

namespace tarnwick::descr {
namespace {

TextRef pattern(std::string_view p, TextKind kind = TextKind::Str) {
  auto a = pattern_automaton(p, kind);
  EXPECT_TRUE(a.has_value()) << p;
  return a ? *a : text_universe(kind);
}

TEST(TextUniverse, StrAcceptsExactlyWellFormedUtf8WithSurrogates) {
  const TextAutomaton& u = *text_universe(TextKind::Str);
  struct Case { std::string bytes; bool accepted; } cases[] = {
      {"", true}, {"abc", true}, {"\xC3\xA9", true}, {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true}, {"\xF4\x8F\xBF\xBF", true},
      {"\xED\xA0\x80", true},       // a lone surrogate
      {"\xC0\x80", false},          // overlong
      {"\xE0\x80\x80", false},      // overlong
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xFF", false}, {"\xC3", false}, {"\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(u.accepts(c.bytes), c.accepted) << c.bytes;
  EXPECT_TRUE(text_universe(TextKind::Bytes)->accepts("\xFF\x00"));
  EXPECT_FALSE(inhabited(complement(text_universe(TextKind::Bytes))));
}

TEST(TextLiterals, AcceptOneTextAndComplementEveryOther) {
  TextRef abc = literal_automaton("abc");
  EXPECT_TRUE(abc->accepts("abc"));
  for (const char* other : {"", "ab", "abcd", "abd"}) EXPECT_FALSE(abc->accepts(other)) << other;
  TextRef rest = complement(abc);
  EXPECT_FALSE(rest->accepts("abc"));
  EXPECT_TRUE(rest->accepts("ab") && rest->accepts("\xFF"));
  EXPECT_TRUE(equal(literal_automaton("abc"), abc));
  // Patterns must match from the first character to the last.
  EXPECT_TRUE(inhabited(*meet(abc, pattern("a.c"))));
  EXPECT_FALSE(inhabited(*meet(abc, pattern("b.*"))));
}

TEST(TextLengths, CountCodePointsForStrAndBytesForBytes) {
  TextRef at_least_2 = *length_automaton(TextKind::Str, 2, std::nullopt);
  EXPECT_TRUE(at_least_2->accepts("ab"));
  EXPECT_TRUE(at_least_2->accepts("\xC3\xA9!"));
  EXPECT_FALSE(at_least_2->accepts("\xC3\xA9"));  // one code point, two bytes
  EXPECT_FALSE(at_least_2->accepts("a\xFF"));     // not UTF-8
  TextRef bytes_at_least_2 = *length_automaton(TextKind::Bytes, 2, std::nullopt);
  EXPECT_TRUE(bytes_at_least_2->accepts("\xC3\xA9"));
  TextRef at_most_1 = *length_automaton(TextKind::Str, 0, 1);
  TextRef at_least_3 = *length_automaton(TextKind::Str, 3, std::nullopt);
  EXPECT_FALSE(inhabited(*meet(at_most_1, at_least_3)));
  TextRef either = *join(at_most_1, at_least_3);
  for (auto [text, in] : {std::pair{"", true}, {"a", true}, {"ab", false}, {"abc", true}, {"abcdef", true}})
    EXPECT_EQ(either->accepts(text), in) << text;
  EXPECT_FALSE(length_automaton(TextKind::Str, 100000, std::nullopt).has_value());
  // A range is the meet of its two bounds.
  EXPECT_TRUE(equal(*length_automaton(TextKind::Str, 2, 5),
                    *meet(*length_automaton(TextKind::Str, 2, std::nullopt), *length_automaton(TextKind::Str, 0, 5))));
}

TEST(TextPatterns, AgreeWithTheirLanguagesAndReduceCanonically) {
  TextRef hex = pattern("[a-f0-9]{32}");
  EXPECT_TRUE(hex->accepts(std::string(32, 'a')));
  EXPECT_FALSE(hex->accepts(std::string(31, 'a')));
  TextRef exactly_32 = *length_automaton(TextKind::Str, 32, 32);
  // The hex strings lie inside the strings of length 32.
  EXPECT_FALSE(inhabited(*meet(hex, complement(exactly_32))));
  EXPECT_TRUE(inhabited(*meet(exactly_32, complement(hex))));
  // Different spellings of one language reduce to the same table.
  EXPECT_TRUE(equal(pattern("a|b|ab*"), pattern("b|ab*")));
  EXPECT_TRUE(equal(pattern("(?s-u:.)", TextKind::Bytes), *length_automaton(TextKind::Bytes, 1, 1)));
  EXPECT_FALSE(pattern_automaton("(ab", TextKind::Str).has_value());
  // Unicode mode for str: one code point matches '.'.
  EXPECT_TRUE(pattern(".")->accepts("\xC3\xA9"));
  EXPECT_FALSE(pattern(".", TextKind::Bytes)->accepts("\xC3\xA9"));
}

}  // namespace
}  // namespace tarnwick::descr
