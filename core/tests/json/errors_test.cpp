// One malformed document per error message (and the ways each message
// arises), with the line and column users see. Both the discarding builder
// and the tree builder must stop at the same place with the same message.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/discard_builder.hpp"
#include "json/document.hpp"
#include "json/position.hpp"
#include "json/scanner.hpp"

namespace tarnwick::json {
namespace {

using namespace std::string_view_literals;

// One table row: a malformed input, the exact text result.message() must give, and the line and
// column error_position reports for the error offset. The column is the 1-based byte position of
// the offending byte on its line, or the count of bytes on the line when the offset is at the end;
// an offset on a line feed reports the next line at column 0. For example, in {"a" 1} the 1 is at
// offset 5, giving column 6.
struct ErrorCase {
  std::string_view input;
  std::string_view message;
  std::size_t line;
  std::size_t column;
};

// Rows share these four texts. Which one appears depends on what was open when input ran out: "a
// value" where only a value may follow, as after "[1,", and the list, object or string forms when
// a separator, closer or more string bytes were due. For example, "[1" gives list and "{\"a" gives
// string.
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kEofValue = "EOF while parsing a value";

// Some rows show how the scanner decides. A byte order mark is refused as "expected value" at its
// first byte, "0x10" reads the 0 and then fails on x as trailing characters, and "-Infinity" is an
// invalid number at the I, because the minus has already committed the scanner to a number.
const ErrorCase kCases[] = {
    // End of input: "a value" only where nothing but a value may come.
    {""sv, kEofValue, 1, 0},
    {" \t"sv, kEofValue, 1, 2},
    {"[1,"sv, kEofValue, 1, 3},
    {"{\"a\":"sv, kEofValue, 1, 5},
    {"-"sv, kEofValue, 1, 1},
    {"1."sv, kEofValue, 1, 2},
    {"1e"sv, kEofValue, 1, 2},
    {"1E+"sv, kEofValue, 1, 3},
    {"tru"sv, kEofValue, 1, 3},
    {"[1,\n"sv, kEofValue, 2, 0},
    {"["sv, kEofList, 1, 1},
    {"[1"sv, kEofList, 1, 2},
    {"[[1,2] "sv, kEofList, 1, 7},
    {"{"sv, kEofObject, 1, 1},
    {"{\"a\""sv, kEofObject, 1, 4},
    {"{\"a\":1"sv, kEofObject, 1, 6},
    {"{\"a\":1,"sv, kEofObject, 1, 7},
    {"\"abc"sv, kEofString, 1, 4},
    {"\"ab\\"sv, kEofString, 1, 4},
    {"\"\\u12"sv, kEofString, 1, 5},
    {"\"\\ud800"sv, kEofString, 1, 7},
    {"\"\xE2\x82"sv, kEofString, 1, 3},
    {"{\"a"sv, kEofString, 1, 3},
    // Structure.
    {"{\"a\" 1}"sv, "expected `:`", 1, 6},
    {"{\"a\",1}"sv, "expected `:`", 1, 5},
    {"[1 2]"sv, "expected `,` or `]`", 1, 4},
    {"[1}"sv, "expected `,` or `]`", 1, 3},
    {"[1x]"sv, "expected `,` or `]`", 1, 3},
    {"{\"a\":1 \"b\":2}"sv, "expected `,` or `}`", 1, 8},
    {"{\"a\":1]"sv, "expected `,` or `}`", 1, 7},
    {"{1:2}"sv, "key must be a string", 1, 2},
    {"{,}"sv, "key must be a string", 1, 2},
    {"{\"a\":1,2:3}"sv, "key must be a string", 1, 8},
    {"{'a':1}"sv, "key must be a string", 1, 2},
    {"[1,]"sv, "trailing comma", 1, 4},
    {"[1, ]"sv, "trailing comma", 1, 5},
    {"{\"a\":1,}"sv, "trailing comma", 1, 8},
    {"[1,\n2,\n]"sv, "trailing comma", 3, 1},
    {"1 2"sv, "trailing characters", 1, 3},
    {"[]]"sv, "trailing characters", 1, 3},
    {"{} x"sv, "trailing characters", 1, 4},
    {"truex"sv, "trailing characters", 1, 5},
    {"0x10"sv, "trailing characters", 1, 2},
    {"\"a\"\n\n,"sv, "trailing characters", 3, 1},
    // Values.
    {"trux"sv, "expected ident", 1, 4},
    {"nulL"sv, "expected ident", 1, 4},
    {"[fx]"sv, "expected ident", 1, 3},
    {"NaN"sv, "expected value", 1, 1},
    {"Infinity"sv, "expected value", 1, 1},
    {"[+1]"sv, "expected value", 1, 2},
    {".5"sv, "expected value", 1, 1},
    {"]"sv, "expected value", 1, 1},
    {"\xEF\xBB\xBF" "1"sv, "expected value", 1, 1},
    {"{\"a\":}"sv, "expected value", 1, 6},
    {"-Infinity"sv, "invalid number", 1, 2},
    {"01"sv, "invalid number", 1, 2},
    {"-01"sv, "invalid number", 1, 3},
    {"00.5"sv, "invalid number", 1, 2},
    {"1.e5"sv, "invalid number", 1, 3},
    {"[1.]"sv, "invalid number", 1, 4},
    {"1e+x"sv, "invalid number", 1, 4},
    {"-a"sv, "invalid number", 1, 2},
    {"1e309"sv, "number out of range", 1, 5},
    {"[-1e400]"sv, "number out of range", 1, 7},
    {"[\n1e309\n]"sv, "number out of range", 2, 5},
    // Strings.
    {"\"\\x\""sv, "invalid escape", 1, 3},
    {"\"\\U0041\""sv, "invalid escape", 1, 3},
    {"\"\\u12g4\""sv, "invalid escape", 1, 6},
    {"\"\\'\""sv, "invalid escape", 1, 3},
    {"\"a\x01\""sv, "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
    {"\"\t\""sv, "control character (\\u0000-\\u001F) found while parsing a string", 1, 2},
    {"\"\0\""sv, "control character (\\u0000-\\u001F) found while parsing a string", 1, 2},
    {"\"\n\""sv, "control character (\\u0000-\\u001F) found while parsing a string", 2, 0},
    {"\"\\n\x1F\""sv, "control character (\\u0000-\\u001F) found while parsing a string", 1, 4},
    {"\"\xFF\""sv, "invalid unicode code point", 1, 2},
    {"\"\\udc00\""sv, "invalid unicode code point", 1, 7},
    {"\"\\ud800\\u0041\""sv, "lone leading surrogate in hex escape", 1, 13},
    {"\"\\ud800\\ud800\""sv, "lone leading surrogate in hex escape", 1, 13},
    {"\"\\ud800\""sv, "unexpected end of hex escape", 1, 8},
    {"\"\\ud800x\""sv, "unexpected end of hex escape", 1, 8},
    {"\"\\ud800\\n\""sv, "unexpected end of hex escape", 1, 9},
    // Positions across lines and carriage returns.
    {"{\n  \"a\": 1,\n  \"b\" 2\n}"sv, "expected `:`", 3, 7},
    {"[\r\n1 2]"sv, "expected `,` or `]`", 2, 3},
};

// Has no state of its own; each instance receives one ErrorCase through GetParam().
class ScanErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// First scans with a DiscardBuilder and checks the kind, message and position of the error. It
// then parses the same text into a tree and requires the same error code and byte offset, so the
// two paths are held to one stopping point.
TEST_P(ScanErrorTest, MessageAndPosition) {
  const ErrorCase& c = GetParam();
  DiscardBuilder discard;
  const ScanResult result = scan(c.input, discard);
  ASSERT_FALSE(result.ok());
  // Every row must count as a syntax error, not some other class of failure.
  EXPECT_TRUE(is_syntax_error(result.error));
  EXPECT_EQ(result.message(), c.message);
  const TextPosition position = error_position(c.input, result.offset);
  EXPECT_EQ(position.line, c.line);
  EXPECT_EQ(position.column, c.column);

  const ParsedDocument parsed = parse_document(c.input);
  // The tree path is compared by error code and offset only; its message is not checked separately
  // here.
  EXPECT_EQ(parsed.result.error, result.error);
  EXPECT_EQ(parsed.result.offset, result.offset);
}

// ValuesIn creates one test per kCases row under the Table prefix, so a failure names the row's
// index.
INSTANTIATE_TEST_SUITE_P(Table, ScanErrorTest, ::testing::ValuesIn(kCases));

TEST(ScanErrorTest, ErrorTextJoinsMessageAndPosition) {
  for (const auto& [input, expected] : {
           std::pair{""sv, "EOF while parsing a value at line 1 column 0"sv},
           std::pair{"1 2"sv, "trailing characters at line 1 column 3"sv},
           std::pair{"[\n\n  1,]"sv, "trailing comma at line 3 column 5"sv},
       }) {
    const ParsedDocument parsed = parse_document(input);
    ASSERT_FALSE(parsed.ok());
    // view() exposes the joined text for comparison with a string_view.
    EXPECT_EQ(error_text(input, parsed.result).view(), expected);
  }
}

}  // namespace
}  // namespace tarnwick::json
