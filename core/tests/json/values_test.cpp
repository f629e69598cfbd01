// Well-formed documents of every value kind, as the native tree sees them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "describe.hpp"
#include "json/document.hpp"

namespace tarnwick::json {
namespace {

using testing::describe;

// Each case pairs an input with the expected describe() rendering of its tree: integers print as
// "i:", floats as "f:" and integers too long for the table's other forms as "big:" with their
// digits kept.
struct ValueCase {
  std::string_view input;
  std::string_view tree;
};

// "-0" stays the integer 0 while "-0.0" keeps its sign as a float, and "1E2" becomes a float
// because of the exponent even though its value is whole.
const ValueCase kCases[] = {
    {"null", "null"},
    {"true", "true"},
    {"false", "false"},
    {"0", "i:0"},
    {"-0", "i:0"},
    {"42", "i:42"},
    {"-0.0", "f:-0"},
    {"2.5", "f:2.5"},
    {"1E2", "f:100"},
    {"\"\"", "\"\""},
    {"\"x y\"", "\"x y\""},
    {"[]", "[]"},
    {"{}", "{}"},
    {" \t\r\n[ 1 , \"a\" , null ]\n", "[i:1,\"a\",null]"},
    {"[[],[[]],{}]", "[[],[[]],{}]"},
    {"{\"a\":1,\"b\":[true,false],\"c\":{\"d\":null}}", "{\"a\":i:1,\"b\":[true,false],\"c\":{\"d\":null}}"},
    // Repeated keys are kept in document order.
    {"{\"a\":1,\"a\":\"x\",\"b\":2,\"a\":3}", "{\"a\":i:1,\"a\":\"x\",\"b\":i:2,\"a\":i:3}"},
    {"{\"\":0}", "{\"\":i:0}"},
    {"[1.5,-2,123456789012345678901234567890]", "[f:1.5,i:-2,big:123456789012345678901234567890]"},
    {"{\"k\\n\":\"v\\t\"}", "{\"k\n\":\"v\t\"}"},
};

class TreeTest : public ::testing::TestWithParam<ValueCase> {};

// Uses the default storage, so a failure message and offset are printed to show where the parse
// stopped.
TEST_P(TreeTest, ParsesToTree) {
  const ValueCase& c = GetParam();
  const ParsedDocument parsed = parse_document(c.input);
  ASSERT_TRUE(parsed.ok()) << parsed.result.message() << " at " << parsed.result.offset;
  EXPECT_EQ(describe(parsed.document.root()), c.tree);
}

INSTANTIATE_TEST_SUITE_P(Table, TreeTest, ::testing::ValuesIn(kCases));

TEST(TreeTest, DocumentOwnsItsTexts) {
  // The tree must not point into the input, which the caller may free.
  std::string input = "{\"key\":[\"value\",\"esc\\u0041ped\",12345678901234567890123]}";
  const ParsedDocument parsed = parse_document(input);
  ASSERT_TRUE(parsed.ok());
  // Overwriting the input with '#' after parsing makes any text still pointing into it render as
  // '#' runs, so the exact describe() below proves every text was copied into the document.
  input.assign(input.size(), '#');
  EXPECT_EQ(describe(parsed.document.root()), "{\"key\":[\"value\",\"escAped\",big:12345678901234567890123]}");
}

TEST(TreeTest, BorrowedTextsPointIntoTheInputUnlessEscaped) {
  const std::string input = "{\"key\":[\"value\",\"esc\\u0041ped\",12345678901234567890123],\"k\\n\":0}";
  const ParsedDocument parsed = parse_document(input, TextStorage::kBorrowInput);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(describe(parsed.document.root()), "{\"key\":[\"value\",\"escAped\",big:12345678901234567890123],\"k\n\":i:0}");
  // True when the whole view lies within the input's buffer, which tells borrowed text from text
  // stored by the document.
  const auto inside = [&](std::string_view text) {
    return text.data() >= input.data() && text.data() + text.size() <= input.data() + input.size();
  };
  // members[0] is the unescaped "key" and members[1] is the escaped "k\n"; items holds the plain
  // string, the escaped string and the long integer in that order.
  const auto members = parsed.document.root().members();
  const auto items = members[0].value.items();
  EXPECT_TRUE(inside(members[0].key));
  EXPECT_TRUE(inside(items[0].string_value()));
  EXPECT_TRUE(inside(items[2].big_int_digits()));
  EXPECT_FALSE(inside(items[1].string_value()));
  EXPECT_FALSE(inside(members[1].key));
}

// 100000 small records: a tree of several MiB, more than the arena's cache of
// freed blocks holds.
std::pair<std::string, std::string> many_records(int salt) {
  // Builds the input together with its describe() rendering; for salt 3 and i = 2 the record is
  // {"n":6,"s":"v5"} and the expected text is {"n":i:6,"s":"v5"}.
  std::string input = "[";
  std::string expected = "[";
  for (int i = 0; i < 100000; ++i) {
    const std::string sep = i ? "," : "";
    const std::string n = std::to_string(i * salt);
    const std::string s = std::to_string((i + salt) % 7);
    input += sep + "{\"n\":" + n + ",\"s\":\"v" + s + "\"}";
    expected += sep + "{\"n\":i:" + n + ",\"s\":\"v" + s + "\"}";
  }
  return {input + "]", expected + "]"};
}

TEST(TreeTest, LargeDocumentsParsedInTurnStayIntact) {
  // Documents that overlap in time while freed blocks are handed from one to
  // the next must never share memory.
  const auto [first_input, first_expected] = many_records(1);
  const auto [second_input, second_expected] = many_records(3);
  // The first document sits on the heap so it can be freed while the second is still alive,
  // handing its blocks back for the third parse to reuse.
  auto first = std::make_unique<ParsedDocument>(parse_document(first_input));
  const ParsedDocument second = parse_document(second_input);
  ASSERT_TRUE(first->ok() && second.ok());
  EXPECT_EQ(first->document.root().items().size(), 100000u);
  EXPECT_EQ(describe(first->document.root()), first_expected);
  first.reset();
  const ParsedDocument third = parse_document(first_input);
  ASSERT_TRUE(third.ok());
  // The second document is checked only after the third has been parsed into freed blocks, so any
  // shared memory would show up as altered text.
  EXPECT_EQ(describe(second.document.root()), second_expected);
  EXPECT_EQ(describe(third.document.root()), first_expected);
}

TEST(TreeTest, StringsRecordWhetherTheyAreAscii) {
  const ParsedDocument parsed = parse_document("[\"abc\",\"\\u00e9\",\"\xC3\xA9\",\"\\n\"]");
  ASSERT_TRUE(parsed.ok());
  const auto items = parsed.document.root().items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].string_is_ascii());
  EXPECT_FALSE(items[1].string_is_ascii());
  EXPECT_FALSE(items[2].string_is_ascii());
  EXPECT_TRUE(items[3].string_is_ascii());
}

TEST(TreeTest, MovedDocumentStaysValid) {
  ParsedDocument parsed = parse_document("{\"a\":[\"x\",\"y\"]}");
  ASSERT_TRUE(parsed.ok());
  JsonDocument moved = std::move(parsed.document);
  parsed = parse_document("[1,2,3]");  // reuses and frees the old slot
  // The moved-to document must keep its whole tree after the source has been overwritten by a new
  // parse.
  EXPECT_EQ(describe(moved.root()), "{\"a\":[\"x\",\"y\"]}");
  EXPECT_EQ(describe(parsed.document.root()), "[i:1,i:2,i:3]");
}

}  // namespace
}  // namespace tarnwick::json
