// Quoting names: escapes, the printability hook, and malformed input.
#include "errors/quoted.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick::errors {
namespace {

// A stand-in for the interpreter's test: ASCII controls, DEL, the C1
// controls and U+2028 are not printable.
bool printable(char32_t c) { return !(c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028); }
bool nothing_printable(char32_t) { return false; }

TEST(Quoted, EscapesSpecialAndUnprintableCharacters) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const std::vector<Case> cases = {
      {"a", "\"a\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {std::string_view("a\0b", 3), "\"a\\0b\""},
      {"\x01\x1f\x7f", "\"\\u{1}\\u{1f}\\u{7f}\""},
      {"line\xe2\x80\xa8sep", "\"line\\u{2028}sep\""},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quoted(c.in, printable), c.out) << c.in;
}

TEST(Quoted, NamedEscapesWinOverThePrintabilityTest) {
  EXPECT_EQ(quoted("a\n\"\\\xc3\xa9\xf0\x9f\x98\x80", nothing_printable),
            "\"\\u{61}\\n\\\"\\\\\\u{e9}\\u{1f600}\"");
}

TEST(Quoted, ReadsMalformedUtf8AsReplacementCharacters) {
  // A stray continuation byte, a truncated sequence, an overlong encoding
  // and an encoded surrogate each become U+FFFD, one per byte consumed.
  EXPECT_EQ(quoted("a\x80", nothing_printable), "\"\\u{61}\\u{fffd}\"");
  EXPECT_EQ(quoted("\xe2\x82", nothing_printable), "\"\\u{fffd}\\u{fffd}\"");
  EXPECT_EQ(quoted("\xc0\xaf", nothing_printable), "\"\\u{fffd}\\u{fffd}\"");
  EXPECT_EQ(quoted("\xed\xa0\x80", nothing_printable), "\"\\u{fffd}\\u{fffd}\\u{fffd}\"");
  EXPECT_EQ(quoted("\xf4\x90\x80\x80", nothing_printable), "\"\\u{fffd}\\u{fffd}\\u{fffd}\\u{fffd}\"");
}

}  // namespace
}  // namespace tarnwick::errors
