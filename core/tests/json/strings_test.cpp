// Strings: escapes, surrogate pairs, UTF-8 well-formedness, and the
// sixteen-byte scanning loops at every alignment.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/document.hpp"

namespace tarnwick::json {
namespace {

using namespace std::string_view_literals;

// Returns the decoded text. On a failed parse or a non-string root it returns a marker text, so
// the caller's comparison fails rather than reading a value of the wrong kind.
std::string parse_string(std::string_view input) {
  const ParsedDocument parsed = parse_document(input);
  EXPECT_TRUE(parsed.ok()) << parsed.result.message() << " at " << parsed.result.offset;
  if (!parsed.ok() || parsed.document.root().kind() != JsonKind::JsonString) return "<not a string>";
  return std::string(parsed.document.root().string_value());
}

struct DecodeCase {
  std::string_view input;
  std::string_view decoded;
};

const DecodeCase kDecoded[] = {
    {R"("\"\\\/\b\f\n\r\t")"sv, "\"\\/\b\f\n\r\t"sv},
    {R"("a\u0041\u004a\u004A")"sv, "aAJJ"sv},
    {R"("\u0000")"sv, "\0"sv},
    {R"("\u00e9\u00E9")"sv, "\xC3\xA9\xC3\xA9"sv},
    {R"("\u20ac")"sv, "\xE2\x82\xAC"sv},
    {R"("\uffff")"sv, "\xEF\xBF\xBF"sv},
    {R"("\ud83d\ude00")"sv, "\xF0\x9F\x98\x80"sv},
    {R"("\uD800\uDC00")"sv, "\xF0\x90\x80\x80"sv},
    {R"("\udbff\udfff")"sv, "\xF4\x8F\xBF\xBF"sv},
    {R"("x\ud83d\ude00y\n")"sv, "x\xF0\x9F\x98\x80y\n"sv},
    // Well-formed UTF-8 at the edges of each sequence length.
    {"\"\xC2\x80\xDF\xBF\""sv, "\xC2\x80\xDF\xBF"sv},
    {"\"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\""sv, "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"sv},
    {"\"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\""sv, "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"sv},
    {"\"\x7F\""sv, "\x7F"sv},
    {"\"\xC3\xA9\\n\xE2\x82\xAC\""sv, "\xC3\xA9\n\xE2\x82\xAC"sv},
};

TEST(StringTest, Decodes) {
  for (const DecodeCase& c : kDecoded) EXPECT_EQ(parse_string(c.input), c.decoded) << c.input;
}

// After the opening quote and "ab", the first inserted byte always sits at offset 3.
struct BadUtf8Case {
  std::string_view bytes;  // placed after "ab" inside a string
  const char* why;
};

// The truncated sequence followed by a quote is an invalid code point, not end of input, because
// the closing quote is present.
const BadUtf8Case kBadUtf8[] = {
    {"\xC0\x80"sv, "overlong 2-byte"},
    {"\xC1\xBF"sv, "overlong 2-byte"},
    {"\xE0\x80\x80"sv, "overlong 3-byte"},
    {"\xE0\x9F\xBF"sv, "overlong 3-byte"},
    {"\xF0\x80\x80\x80"sv, "overlong 4-byte"},
    {"\xF0\x8F\xBF\xBF"sv, "overlong 4-byte"},
    {"\xED\xA0\x80"sv, "encoded leading surrogate"},
    {"\xED\xBF\xBF"sv, "encoded trailing surrogate"},
    {"\xF4\x90\x80\x80"sv, "above U+10FFFF"},
    {"\xF5\x80\x80\x80"sv, "lead byte above F4"},
    {"\xFF"sv, "never a UTF-8 byte"},
    {"\x80"sv, "lone continuation"},
    {"\xC3" "a"sv, "truncated 2-byte"},
    {"\xE2\x82" "a"sv, "truncated 3-byte"},
    {"\xF0\x9F\x98\""sv, "truncated 4-byte before the quote"},
};

TEST(StringTest, MalformedUtf8IsAnInvalidCodePointAtItsFirstByte) {
  for (const BadUtf8Case& c : kBadUtf8) {
    const std::string input = "\"ab" + std::string(c.bytes) + "\"";
    const ParsedDocument parsed = parse_document(input);
    EXPECT_EQ(parsed.result.error, JsonError::kInvalidUnicodeCodePoint) << c.why;
    // The offset is the sequence's first byte, even where a later byte is the one at fault, as in
    // the overlong three-byte rows.
    EXPECT_EQ(parsed.result.offset, 3u) << c.why;
    // The same after an escape, where the decoder copies the bytes.
    const std::string escaped = "\"\\n" + std::string(c.bytes) + "\"";
    const ParsedDocument parsed_escaped = parse_document(escaped);
    EXPECT_EQ(parsed_escaped.result.error, JsonError::kInvalidUnicodeCodePoint) << c.why;
    EXPECT_EQ(parsed_escaped.result.offset, 3u) << c.why;
  }
}

TEST(StringTest, Utf8CutByEndOfInputIsEof) {
  for (const std::string_view tail : {"\xC3"sv, "\xE2\x82"sv, "\xF0\x9F\x98"sv}) {
    const std::string input = "\"ab" + std::string(tail);
    const ParsedDocument parsed = parse_document(input);
    EXPECT_EQ(parsed.result.error, JsonError::kEofWhileParsingString);
    // When input ends inside a sequence, the error is end of string at input.size(), not an
    // invalid code point.
    EXPECT_EQ(parsed.result.offset, input.size());
  }
}

TEST(StringTest, SurrogateEscapesMustPair) {
  struct Case {
    std::string_view input;
    JsonError error;
    std::size_t offset;
  };
  for (const Case& c : {
           Case{R"("\udc00")"sv, JsonError::kInvalidUnicodeCodePoint, 6},         // trailing alone
           Case{R"("\udc00\ud800")"sv, JsonError::kInvalidUnicodeCodePoint, 6},   // reversed pair
           Case{R"("\ud800\ud800")"sv, JsonError::kLoneLeadingSurrogate, 12},
           Case{R"("\ud800\u0041")"sv, JsonError::kLoneLeadingSurrogate, 12},
           Case{R"("\ud800\ue000")"sv, JsonError::kLoneLeadingSurrogate, 12},
           Case{R"("\ud800")"sv, JsonError::kUnexpectedEndOfHexEscape, 7},
           Case{R"("\ud800A\udc00")"sv, JsonError::kUnexpectedEndOfHexEscape, 7},
           Case{R"("\ud800\n")"sv, JsonError::kUnexpectedEndOfHexEscape, 8},
           Case{R"("\ud800\u12")"sv, JsonError::kInvalidEscape, 11},
           Case{"\"\\ud800\\"sv, JsonError::kEofWhileParsingString, 8},
       }) {
    const ParsedDocument parsed = parse_document(c.input);
    EXPECT_EQ(parsed.result.error, c.error) << c.input << ": " << parsed.result.message();
    EXPECT_EQ(parsed.result.offset, c.offset) << c.input;
  }
}

// Strings whose one interesting byte sits at every position of the first
// three sixteen-byte blocks, plain and after an escape.
TEST(StringTest, EveryAlignment) {
  // Lengths up to 48 span three sixteen-byte blocks, and at walks the special byte across every
  // index, including both ends.
  for (std::size_t length = 0; length <= 48; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      const std::string before(at, 'a');
      const std::string after(length - at, 'b');
      EXPECT_EQ(parse_string("\"" + before + "\\n" + after + "\""), before + "\n" + after);
      EXPECT_EQ(parse_string("\"" + before + "\xC3\xA9" + after + "\""), before + "\xC3\xA9" + after);
      // The leading \t forces decoding from the start, so the escaped quote is met on the copying
      // path, not the plain scan.
      EXPECT_EQ(parse_string("\"\\t" + before + "\\\"" + after + "\""), "\t" + before + "\"" + after);

      const std::string control = "\"" + before + "\x1F" + after + "\"";
      ParsedDocument parsed = parse_document(control);
      EXPECT_EQ(parsed.result.error, JsonError::kControlCharacterInString);
      // at + 1 accounts for the opening quote before the at bytes of padding.
      EXPECT_EQ(parsed.result.offset, at + 1);

      const std::string bad = "\"" + before + "\xFE" + after + "\"";
      parsed = parse_document(bad);
      EXPECT_EQ(parsed.result.error, JsonError::kInvalidUnicodeCodePoint);
      EXPECT_EQ(parsed.result.offset, at + 1);

      const std::string unterminated = "\"" + before + after;
      parsed = parse_document(unterminated);
      EXPECT_EQ(parsed.result.error, JsonError::kEofWhileParsingString);
      // With no closing quote, the error sits at the end of the input.
      EXPECT_EQ(parsed.result.offset, unterminated.size());
    }
  }
}

TEST(WhitespaceTest, EveryKindAndAlignment) {
  const std::string kinds = " \t\r\n";
  for (std::size_t length = 0; length <= 48; ++length) {
    std::string gap;
    // The index (i * 7 + length) % 4 mixes the four whitespace bytes in an order that shifts with
    // length. Lengths up to 48 put each gap's end at every alignment.
    for (std::size_t i = 0; i < length; ++i) gap += kinds[(i * 7 + length) % 4];
    const std::string input = gap + "[" + gap + "1" + gap + "," + gap + "2" + gap + "]" + gap;
    const ParsedDocument parsed = parse_document(input);
    ASSERT_TRUE(parsed.ok()) << length;
    EXPECT_EQ(parsed.document.root().items().size(), 2u);

    // A byte that is almost whitespace (form feed, vertical tab, NUL) ends the gap.
    for (const char stray : {'\f', '\v', '\0'}) {
      const std::string with_stray = gap + stray + "1";
      const ParsedDocument refused = parse_document(with_stray);
      EXPECT_EQ(refused.result.error, JsonError::kExpectedValue);
      // The stray byte follows a gap of length bytes, so the parser must stop exactly at offset
      // length, looking for a value.
      EXPECT_EQ(refused.result.offset, length);
    }
  }
}

}  // namespace
}  // namespace tarnwick::json
