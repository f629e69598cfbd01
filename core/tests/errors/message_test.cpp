// Message lines and summaries: how paths, expected texts, values and codes
// are laid out.
#include "errors/message.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "errors/codes.hpp"

namespace tarnwick::errors {
namespace {

// Builds a Violation in field order: path, expected, value, code.
Violation at(Path path, const char* expected, const char* value, const char* code) {
  return Violation{std::move(path), expected, value, code};
}

// An empty path drops the "at" prefix. Keys are joined with dots, while indices and integer keys
// go in brackets with no dot before them. int64 min, uint64 max and a big integer key given as
// decimal text are all printed in full.
TEST(MessageLine, RendersEachPathShape) {
  struct Case {
    Path path;
    const char* line;
  };
  const std::vector<Case> cases = {
      {{}, "expected int, got 'x' [int_type]"},
      {{KeySegment{"name"}}, "at name: expected int, got 'x' [int_type]"},
      {{IndexSegment{1}}, "at [1]: expected int, got 'x' [int_type]"},
      {{KeySegment{"items"}, IndexSegment{2}, KeySegment{"name"}},
       "at items[2].name: expected int, got 'x' [int_type]"},
      {{IntKeySegment{-7}, KeySegment{"a"}}, "at [-7].a: expected int, got 'x' [int_type]"},
      {{IntKeySegment{std::numeric_limits<int64_t>::min()}},
       "at [-9223372036854775808]: expected int, got 'x' [int_type]"},
      {{BigIntKeySegment{"1000000000000000000000000000000"}},
       "at [1000000000000000000000000000000]: expected int, got 'x' [int_type]"},
      {{IndexSegment{std::numeric_limits<uint64_t>::max()}},
       "at [18446744073709551615]: expected int, got 'x' [int_type]"},
      // An empty key is still a segment: the line keeps its place.
      {{KeySegment{""}, KeySegment{""}}, "at .: expected int, got 'x' [int_type]"},
  };
  // Expected text, value and code are the same in every case, so only the path part of each line
  // differs.
  for (const Case& c : cases) {
    EXPECT_EQ(message_line(at(c.path, "int", "'x'", codes::kIntType)), c.line);
  }
}

TEST(MessageLine, CopiesTextsVerbatim) {
  // Texts are already rendered: nothing in them is escaped again.
  Violation v = at({KeySegment{"a.b[0]"}}, "required key \"a\"", "missing", codes::kMissingKey);
  // Dots and brackets inside the key are written as they are, so this path reads like three
  // segments even though it is one.
  EXPECT_EQ(message_line(v), "at a.b[0]: expected required key \"a\", got missing [missing_key]");
}

// A borrowing segment points at the name's own bytes, shown by the equal data pointers. It
// compares equal to an owning segment with the same text. A default segment has empty text.
TEST(KeySegment, BorrowsTheSchemaTextAndOwnsRunTimeTexts) {
  ir::Text name = ir::make_text("field");
  KeySegment borrowed = KeySegment::borrowing(name);
  EXPECT_EQ(borrowed.text().data(), ir::view(name).data());  // no copy of the name
  EXPECT_EQ(borrowed, KeySegment{"field"});
  name = ir::Text();  // the segment keeps the shared text alive
  EXPECT_EQ(borrowed.text(), "field");
  EXPECT_EQ(KeySegment{}.text(), "");
}

// With no violations, the summary renders the fallback line; its empty value leaves a space
// between "got" and the code. One violation gives just its line. Two or more give a count header
// and then one line each, with no trailing newline.
TEST(Summary, CountsAndListsEveryViolation) {
  std::vector<Violation> none;
  EXPECT_EQ(summary_text(none), "expected a member of the schema's set, got  [validation_error]");

  std::vector<Violation> one = {at({}, "int", "'x'", codes::kIntType)};
  EXPECT_EQ(summary_text(one), "expected int, got 'x' [int_type]");

  std::vector<Violation> two = {at({KeySegment{"a"}}, "int", "'x'", codes::kIntType),
                                at({KeySegment{"b"}}, "str", "1", codes::kStringType)};
  EXPECT_EQ(summary_text(two),
            "2 validation errors:\n"
            "at a: expected int, got 'x' [int_type]\n"
            "at b: expected str, got 1 [string_type]");
}

TEST(Fallback, IsOneRootViolationWithItsOwnCode) {
  const Violation& fallback = fallback_violation();
  // Every call returns the same object, shown by the equal addresses.
  EXPECT_EQ(&fallback, &fallback_violation());
  EXPECT_TRUE(fallback.path.empty());
  EXPECT_STREQ(fallback.code, "validation_error");
  EXPECT_EQ(fallback.expected, "a member of the schema's set");
  EXPECT_EQ(fallback.value, "");
}

}  // namespace
}  // namespace tarnwick::errors
