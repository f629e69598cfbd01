// String values kept undecoded, and the sixteen-byte check of string text:
// both storages must reach the same verdict, error and offset on every input,
// the undecoded body must decode to the decoded text and count its code
// points, and the block-wise check must agree with the byte-wise one on text
// mixing ASCII, well-formed and malformed UTF-8 and escapes at every
// alignment.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "json/document.hpp"
#include "json/string_body.hpp"
#include "json/utf8.hpp"

namespace tarnwick::json {
namespace {

using namespace std::string_view_literals;

// Parses `input` both ways and checks they agree; returns the decoded parse.
ParsedDocument parse_both_ways(const std::string& input) {
  ParsedDocument decoded = parse_document(input);
  const ParsedDocument undecoded = parse_document(input, TextStorage::kBorrowUndecoded);
  EXPECT_EQ(decoded.result.error, undecoded.result.error) << input;
  EXPECT_EQ(decoded.result.offset, undecoded.result.offset) << input;
  if (!decoded.ok() || !undecoded.ok() || decoded.document.root().kind() != JsonKind::JsonString) return decoded;
  const JsonValue& text = decoded.document.root();
  const JsonValue& body = undecoded.document.root();
  std::string scratch;
  EXPECT_EQ(body.string_text(scratch), text.string_value()) << input;
  EXPECT_EQ(body.string_is_ascii(), text.string_is_ascii()) << input;
  EXPECT_EQ(body.string_length(), utf8_length(text.string_value())) << input;
  EXPECT_EQ(body.string_is_undecoded(), input.find('\\') != std::string::npos) << input;
  return decoded;
}

TEST(UndecodedStringTest, BothStoragesAgreeOnEscapesAndErrors) {
  for (const std::string_view body : {
           R"(\"\\\/\b\f\n\r\t)"sv, R"(a\u0041\u004a\u004A)"sv, R"(\u0000)"sv, R"(\u007f\u0080)"sv,
           R"(\u00e9\u07FF\u0800\uffff)"sv, R"(\ud83d\ude00)"sv, R"(\uD800\uDC00\udbff\udfff)"sv,
           "\xC3\xA9\\n\xE2\x82\xAC"sv, R"(\udc00)"sv, R"(\udc00\ud800)"sv, R"(\ud800\ud800)"sv,
           R"(\ud800\u0041)"sv, R"(\ud800\ue000)"sv, R"(\ud800)"sv, R"(\ud800A\udc00)"sv, R"(\ud800\n)"sv,
           R"(\ud800\u12)"sv, R"(\ud800\)"sv, R"(\x)"sv, R"(\u12G4)"sv, R"(\U0041)"sv, "\\n\x01"sv,
           "\\n\xC0\x80"sv, "\\n\xED\xA0\x80"sv, "\\n\xF4\x90\x80\x80"sv, "\\n\xC3"sv, "\\n\xE2\x82"sv}) {
    // Unterminated too, and with the escape near and far from the end of input.
    for (const std::string tail : {"\"", "", "\"       ", "\"             "})
      parse_both_ways("\"" + std::string(body) + tail);
  }
}

TEST(UndecodedStringTest, EscapesCrossingTheLastTwelveBytes) {
  // The fast escape check needs twelve bytes; every escape kind sits at
  // every distance from the end of input.
  for (const std::string_view escape : {R"(\n)"sv, R"(\u00e9)"sv, R"(\ud83d\ude00)"sv, R"(\udc00)"sv,
                                        R"(\ud83d\u0041)"sv, R"(\ud83d)"sv, R"(\q)"sv}) {
    for (std::size_t padding = 0; padding <= 16; ++padding) {
      const std::string text = "\"x" + std::string(escape) + std::string(padding % 3, 'y') + "\"";
      parse_both_ways(text + std::string(padding, ' '));
      parse_both_ways(text.substr(0, text.size() - 1));
    }
  }
}

TEST(UndecodedStringTest, EscapeRunsBreakWhereTheDecodingScanFindsTheBreak) {
  // Text written in \u escapes is passed over a run at a time. A run of every
  // length, broken at every place by every kind of wrong or other escape, at
  // every distance from the end of input, gets the decoding scan's verdict.
  const std::vector<std::string_view> units = {R"(\u0442)"sv, R"(\u4ECA)"sv, R"(\u00e9)"sv, R"(\u0041)"sv,
                                               R"(\uD7FF)"sv, R"(\uE000)"sv, R"(\uffff)"sv, R"(\ud83d\ude00)"sv};
  const std::vector<std::string_view> breaks = {
      R"(\u04G5)"sv, R"(\u0G45)"sv, R"(\uG)"sv, R"(\u04)"sv, R"(\u)"sv, R"(\)"sv, R"(\U0041)"sv, R"(\x)"sv,
      R"(\ud800\u0041)"sv, R"(\ud800\ud800)"sv, R"(\udbff\ue000)"sv, R"(\ud800 )"sv, R"(\ud800\n)"sv,
      R"(\ud800\u)"sv, R"(\ud83d\ude0)"sv, R"(\udc00)"sv, R"(\udfff\u0041)"sv, R"(\n)"sv, R"(\")"sv,
      "\x01"sv, "\xC3\xA9"sv, "\xC3"sv, " "sv, "\""sv};
  for (std::size_t length = 0; length <= 6; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const std::string_view broken : breaks) {
        std::string body;
        for (std::size_t i = 0; i < length; ++i) {
          if (i == at) body += broken;
          body += units[(i * 3 + at) % units.size()];
        }
        if (at == length) body += broken;
        for (std::size_t padding = 0; padding <= 13; padding += 13) {
          const std::string text = "\"" + body + std::string(padding, ' ');
          parse_both_ways(text + "\"");
          parse_both_ways(text);
        }
      }
    }
  }
}

TEST(UndecodedStringTest, EveryByteInEveryHexDigitPlace) {
  // The hex digits of an escape are read by table: every byte in each of the
  // four places, inside a run and well inside the input, gets the verdict of
  // the digit-by-digit reading.
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (std::size_t place = 0; place < 4; ++place) {
      std::string escape = R"(\u4eca)";
      escape[2 + place] = static_cast<char>(byte);
      parse_both_ways("\"\\u0442" + escape + "\\u0442\"" + std::string(16, ' '));
    }
  }
}

TEST(UndecodedStringTest, EscapeRunErrorsAndOffsets) {
  struct Case {
    std::string_view input;
    JsonError error;
    std::size_t offset;
  };
  for (const Case& c : {
           Case{R"("\u0442\u0435\u04G5\u0442")"sv, JsonError::kInvalidEscape, 17},
           Case{R"("\u0442\u0435\ud800\u0041\u0442")"sv, JsonError::kLoneLeadingSurrogate, 24},
           Case{R"("\u0442\u0435\ud800 \u0442")"sv, JsonError::kUnexpectedEndOfHexEscape, 19},
           Case{R"("\u0442\u0435\udc00\u0442")"sv, JsonError::kInvalidUnicodeCodePoint, 18},
           Case{R"("\u0442\u0435\u0442\u04)"sv, JsonError::kEofWhileParsingString, 23},
           Case{R"("\u0442\u0435\u0442\u0435\u0442\u0435")"sv, JsonError::kNone, 38},
       }) {
    const ParsedDocument parsed = parse_both_ways(std::string(c.input));
    EXPECT_EQ(parsed.result.error, c.error) << c.input;
    EXPECT_EQ(parsed.result.offset, c.offset) << c.input;
  }
}

TEST(UndecodedStringTest, LengthCountsCodePointsNotBytesOrEscapes) {
  struct Case {
    std::string_view input;
    std::size_t length;
  };
  for (const Case& c : {Case{"\"\""sv, 0}, Case{"\"abc\""sv, 3}, Case{"\"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""sv, 4},
                        Case{R"("\n\t\"")"sv, 3}, Case{R"("\u0041\u00e9\u20ac")"sv, 3},
                        Case{R"("\ud83d\ude00")"sv, 1}, Case{R"("x\ud83d\ude00\ud83d\ude00y")"sv, 4},
                        Case{"\"\xE6\x9D\xB1\\u4eac\xE6\x9D\xB1\\n\""sv, 4}}) {
    const ParsedDocument parsed = parse_document(c.input, TextStorage::kBorrowUndecoded);
    ASSERT_TRUE(parsed.ok()) << c.input;
    EXPECT_EQ(parsed.document.root().string_length(), c.length) << c.input;
  }
  // Long text counts the same in eight-byte words as byte by byte.
  std::string long_text;
  for (int i = 0; i < 37; ++i) long_text += i % 3 ? "\xE6\x9D\xB1" : i % 2 ? "a" : "\xF0\x9F\x98\x80";
  EXPECT_EQ(utf8_length(long_text), 37u);
}

// The verdict on `"body"` from the byte-wise UTF-8 check alone (the body
// holds only simple escapes and no quote).
ScanResult byte_wise_verdict(const std::string& body) {
  const auto* begin = reinterpret_cast<const unsigned char*>(body.data());
  const auto* end = begin + body.size();
  for (const unsigned char* p = begin; p != end;) {
    const std::size_t offset = static_cast<std::size_t>(p - begin) + 1;
    if (*p == '\\') {
      p += 2;
    } else if (*p < 0x20) {
      return {JsonError::kControlCharacterInString, offset};
    } else if (*p < 0x80) {
      ++p;
    } else {
      const detail::Utf8Sequence sequence = detail::check_utf8_sequence(p, end);
      if (sequence.check != detail::Utf8Check::kValid) return {JsonError::kInvalidUnicodeCodePoint, offset};
      p += sequence.length;
    }
  }
  return {JsonError::kNone, body.size() + 2};
}

TEST(UndecodedStringTest, BlockWiseTextCheckMatchesByteWise) {
  const std::vector<std::string_view> well_formed = {
      "a"sv, "plain text "sv, "\xC2\x80"sv, "\xDF\xBF"sv, "\xE0\xA0\x80"sv, "\xED\x9F\xBF"sv, "\xEE\x80\x80"sv,
      "\xEF\xBF\xBF"sv, "\xF0\x90\x80\x80"sv, "\xF4\x8F\xBF\xBF"sv, "\xE6\x9D\xB1\xE4\xBA\xAC"sv, "\\n"sv, "\\\\"sv,
      "\x7F"sv};
  const std::vector<std::string_view> malformed = {
      "\xC0\x80"sv, "\xC1\xBF"sv, "\xE0\x9F\xBF"sv, "\xED\xA0\x80"sv, "\xF0\x8F\xBF\xBF"sv, "\xF4\x90\x80\x80"sv,
      "\xF5\x80\x80\x80"sv, "\xFF"sv, "\x80"sv, "\xBF\xBF"sv, "\xC3"sv, "\xE2\x82"sv, "\xF0\x9F\x98"sv, "\x1F"sv};
  std::mt19937 random(2020);
  for (int round = 0; round < 4000; ++round) {
    std::string body(random() % 18, 'a');  // every alignment
    const int pieces = static_cast<int>(random() % 24);
    const int bad_at = round % 2 ? static_cast<int>(random() % 24) : -1;
    for (int i = 0; i < pieces; ++i) {
      const auto& from = i == bad_at ? malformed : well_formed;
      body += from[random() % from.size()];
    }
    const ScanResult expected = byte_wise_verdict(body);
    const ParsedDocument parsed = parse_both_ways("\"" + body + "\"");
    EXPECT_EQ(parsed.result.error, expected.error) << body;
    EXPECT_EQ(parsed.result.offset, expected.offset) << body;
  }
}

}  // namespace
}  // namespace tarnwick::json
