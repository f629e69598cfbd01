// The expected texts of the code table that need no interpreter.
#include "errors/expected.hpp"

#include <gtest/gtest.h>

#include <string>

#include "errors/codes.hpp"

namespace tarnwick::errors::expected {
namespace {

// Every code point from 0x20 upward except 0x7F counts as printable, so a newline gets escaped
// while letters pass through unchanged.
bool printable(char32_t c) { return c >= 0x20 && c != 0x7F; }

// Each call is compared with its exact expected text. Names given to required_key, attribute and
// pattern are quoted through the printable hook, so a quote, a backslash or a newline comes back
// escaped.
TEST(Expected, BuildsTheTableTexts) {
  EXPECT_EQ(literal("'x'"), "the literal 'x'");
  EXPECT_EQ(sequence_length(false, 2, false), "list of length 2");
  EXPECT_EQ(sequence_length(true, 0, false), "tuple of length 0");
  EXPECT_EQ(sequence_length(false, 3, true), "list of length at least 3");
  EXPECT_EQ(sequence_length(true, 1, true), "tuple of length at least 1");
  EXPECT_EQ(required_key("a", printable), "required key \"a\"");
  EXPECT_EQ(required_key("a\"b\n", printable), "required key \"a\\\"b\\n\"");
  EXPECT_EQ(attribute("x", printable), "attribute \"x\"");
  EXPECT_EQ(complement("int"), "not int");
  EXPECT_EQ(min_length(3), "length >= 3");
  // The largest uint64 is printed in full, with no overflow or shortening.
  EXPECT_EQ(max_length(18446744073709551615ull), "length <= 18446744073709551615");
  EXPECT_EQ(multiple_of("0.5"), "a multiple of 0.5");
  EXPECT_EQ(predicate_error("ValueError: bad"), "a predicate that does not raise (raised ValueError: bad)");
  EXPECT_EQ(pattern("^\\d+$", printable), "a string matching \"^\\\\d+$\"");
  EXPECT_EQ(nesting_limit(512), "at most 512 levels of nesting");
  EXPECT_EQ(recursion_limit(128), "at most 128 levels of recursion");
}

// Each Bound is paired with its code constant and its operator. The value string follows the
// operator after one space.
TEST(Expected, BoundsPairTheirCodeWithTheirOperator) {
  struct Case {
    Bound bound;
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {Bound::Ge, codes::kGreaterThanEqual, ">= 0"},
      {Bound::Gt, codes::kGreaterThan, "> 0"},
      {Bound::Le, codes::kLessThanEqual, "<= 0"},
      {Bound::Lt, codes::kLessThan, "< 0"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(bound_code(c.bound), c.code);
    EXPECT_EQ(bound(c.bound, "0"), c.text);
  }
}

// Alternatives are joined after "one of: " with commas. Up to 64 are listed in full. From the 65th
// on, left_out becomes true and the text ends in ", ...", so 65 and 500 entries give the same
// text.
TEST(UnionAlternativesText, ListsAtMostSixtyFourAndMarksTheRest) {
  UnionAlternatives two;
  two.add("int");
  two.add("the literal 'a'");
  EXPECT_FALSE(two.left_out());
  EXPECT_EQ(two.text(), "one of: int, the literal 'a'");

  // Builds count alternatives named "0" to "count-1".
  auto numbered = [](size_t count) {
    UnionAlternatives alternatives;
    for (size_t i = 0; i < count; ++i) alternatives.add(std::to_string(i));
    return alternatives;
  };
  std::string sixty_four = "one of: 0";
  for (int i = 1; i < 64; ++i) sixty_four += ", " + std::to_string(i);

  UnionAlternatives exactly = numbered(64);
  EXPECT_FALSE(exactly.left_out());
  EXPECT_EQ(exactly.text(), sixty_four);

  UnionAlternatives more = numbered(65);
  EXPECT_TRUE(more.left_out());
  EXPECT_EQ(more.text(), sixty_four + ", ...");
  EXPECT_EQ(numbered(500).text(), more.text());
}

}  // namespace
}  // namespace tarnwick::errors::expected
