// Refused patterns: each row is a pattern and the exact error text, which
// names what is wrong and the position (in code points) where it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/matcher.hpp"
#include "regex_test_support.hpp"

namespace tarnwick::regex {
namespace {

// One row of a refusal table: a pattern that compile must reject and its full expected error text,
// position suffix included. The text is compared as one string, so any change in wording or
// position fails the row.
struct Refusal {
  std::string pattern;
  std::string error;
};

// Compiles each row with the same options, default-constructed unless given, and checks that
// compilation fails with exactly the row's text. A failed ASSERT_FALSE returns from this helper,
// so rows after a pattern that unexpectedly compiles go unchecked.
void expect_refusals(const std::vector<Refusal>& cases, const Options& options = {}) {
  for (const Refusal& c : cases) {
    // The trace renders the pattern through test::show, so non-ASCII characters and raw bytes
    // appear as \xHH escapes in the failure message that names the row.
    SCOPED_TRACE("pattern " + test::show(c.pattern));
    Result<Matcher> m = Matcher::compile(c.pattern, options);
    // Asserting first means error() is read only on a result already known to have failed.
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error().text(), c.error);
  }
}

// Positions point at the offending token. For an unclosed group or counted repetition it is the
// opening character; for a second repetition it is the second operator, e.g. "a{2}{3}" reports 4,
// the second brace. The twenty-digit count overflows any 64-bit integer yet must give the same
// over-the-limit error, not wrap to a small accepted count.
TEST(Errors, GroupsAndRepetitions) {
  expect_refusals({
      {"(", "unclosed group at position 0"},
      {"a(b", "unclosed group at position 1"},
      {"a)", "unmatched closing parenthesis at position 1"},
      {"*a", "repetition operator without an expression to repeat at position 0"},
      {"a|*", "repetition operator without an expression to repeat at position 2"},
      {"(?i)*", "repetition operator without an expression to repeat at position 4"},
      {"a**", "a repetition cannot directly follow another repetition; wrap the first in a group at position 2"},
      {"a{2}{3}", "a repetition cannot directly follow another repetition; wrap the first in a group at position 4"},
      {"a*+", "possessive repetitions are not supported at position 2"},
      {"a{", "unclosed counted repetition at position 1"},
      {"a{2", "unclosed counted repetition at position 1"},
      {"a{x}", "invalid counted repetition at position 1"},
      {"a{2,1}", "invalid counted repetition: the minimum exceeds the maximum at position 1"},
      {"a{100001}", "repetition count above the limit of 100000 at position 1"},
      {"a{99999999999999999999}", "repetition count above the limit of 100000 at position 1"},
      {"(?P<n>a)(?P<n>b)", "duplicate group name \"n\" at position 12"},
      {"(?P<>a)", "empty group name at position 4"},
      {"(?P<1a>a)", "invalid character in a group name at position 4"},
      {"(?P<a", "unclosed group name at position 0"},
  });
}

// A flag error points at the flag character itself, e.g. "(?z)" at 2. Unsupported group kinds and
// an unclosed flag group point at the opening parenthesis, 0. Both "(?P=a)" and "\\1" are refused
// as backreferences at the position where they start.
TEST(Errors, FlagsAndUnsupportedGroups) {
  expect_refusals({
      {"(?)", "empty flag group at position 0"},
      {"(?z)", "unknown flag 'z' at position 2"},
      {"(?é)", "unknown flag 'é' at position 2"},
      {"(?a)", "unknown flag 'a' at position 2"},
      {"(?ii)", "repeated flag 'i' at position 3"},
      {"(?i-)", "a flag negation must be followed by a flag at position 4"},
      {"(?--i)", "repeated flag negation at position 3"},
      {"(?i", "unclosed group at position 0"},
      {"(?=a)", "look-ahead assertions are not supported at position 0"},
      {"(?!a)", "look-ahead assertions are not supported at position 0"},
      {"(?<=a)", "look-behind assertions are not supported at position 0"},
      {"(?<!a)", "look-behind assertions are not supported at position 0"},
      {"(a)(?P=a)", "backreferences are not supported at position 3"},
      {"(a)\\1", "backreferences are not supported at position 3"},
      {"(?>a)", "atomic groups are not supported at position 0"},
      {"(?#note)", "comment groups are not supported; write comments in verbose mode (?x) at position 0"},
  });
}

// Each octal refusal suggests the \xHH spelling of the same character: "\\101" is 1*64+0*8+1 = 65
// = 0x41. In "[\\18]" only "\\1" is read, since 8 is not an octal digit, giving \x01. Outside a
// class "\\18" is a backreference, and "\\477" is one too because 4*64 = 256 exceeds \377.
TEST(Errors, Escapes) {
  expect_refusals({
      {"a\\", "incomplete escape at the end of the pattern at position 1"},
      {"\\q", "unrecognized escape sequence at position 0"},
      {"\\é", "unrecognized escape sequence at position 0"},
      {"\\0", "octal escapes are not supported; write \\x00 for the same character at position 0"},
      {"a\\012", "octal escapes are not supported; write \\x0a for the same character at position 1"},
      {"\\101", "octal escapes are not supported; write \\x41 for the same character at position 0"},
      {"\\377", "octal escapes are not supported; write \\xff for the same character at position 0"},
      {"[\\1]", "octal escapes are not supported; write \\x01 for the same character at position 1"},
      {"[\\18]", "octal escapes are not supported; write \\x01 for the same character at position 1"},
      {"(a)\\18", "backreferences are not supported at position 3"},  // two digits: a group to re
      {"\\477", "backreferences are not supported at position 0"},   // beyond \377: no octal escape to re
      {"[\\Z]", "an assertion cannot appear in a class at position 1"},
      {"\\xG1", "invalid hexadecimal escape at position 0"},
      {"\\x1", "invalid hexadecimal escape at position 0"},
      {"\\x{}", "invalid hexadecimal escape at position 0"},
      {"\\x{110000}", "hexadecimal escape beyond U+10FFFF at position 0"},
      {"\\x{41", "invalid hexadecimal escape at position 0"},
      {"\\u12", "invalid hexadecimal escape at position 0"},
      {"\\p{Klingon}", "unknown Unicode property \"Klingon\" at position 0"},
      {"\\p{sc=Klingon}", "unknown Unicode property value \"sc=Klingon\" at position 0"},
      {"\\p{foo=Greek}", "unknown Unicode property \"foo=Greek\" at position 0"},
      {"\\p{Emoji_Presentation}", "unknown Unicode property \"Emoji_Presentation\" at position 0"},
      {"\\p{L", "unclosed Unicode property at position 0"},
      {"\\p", "incomplete Unicode property at the end of the pattern at position 0"},
      {"ab\\pZ\\p{}", "unknown Unicode property \"\" at position 5"},
  });
}

// "[]" and "[^]" count as unclosed because a ']' right after the opening bracket or caret is a
// member, as "[]a]" shows in the matching tables. "x[a[b]" fails at 1: the inner bracket opens a
// nested class that the only ']' closes, leaving the outer class open.
TEST(Errors, Classes) {
  expect_refusals({
      {"[a", "unclosed character class at position 0"},
      {"[]", "unclosed character class at position 0"},
      {"[^]", "unclosed character class at position 0"},
      {"x[a[b]", "unclosed character class at position 1"},
      {"[z-a]", "invalid class range: the start is greater than the end at position 1"},
      {"[a-\\d]", "a class range cannot end with a class at position 3"},
      {"[a-[b]]", "a class range cannot end with a class at position 3"},
      {"[[:alpah:]]", "unknown ASCII class [:alpah:] at position 1"},
      {"[\\b]", "an assertion cannot appear in a class at position 1"},
      {"[\\A]", "an assertion cannot appear in a class at position 1"},
  });
}

// Unicode mode is turned off inline with (?-u:...) or for the whole pattern through
// Options::unicode. Positions point inside the group, e.g. "(?-u:[é])" reports 6, the é after
// "(?-u:[".
TEST(Errors, OutsideUnicodeMode) {
  expect_refusals({
      {"(?-u:\\pL)", "Unicode properties are not available outside Unicode mode at position 5"},
      {"(?-u:[é])", "a class outside Unicode mode cannot hold a non-ASCII character; write its bytes as \\xHH at position 6"},
      {"(?-u:[\\u{e9}])", "a class outside Unicode mode cannot hold a non-ASCII character; write its bytes as \\xHH at position 6"},
      {"(?-u:\\x{100})", "a hexadecimal escape outside Unicode mode is a byte, at most \\xFF at position 5"},
  });
  // These options apply to every row of this call, so the property at position 0 fails with no
  // inline flag in the pattern.
  expect_refusals({{"\\p{Greek}", "Unicode properties are not available outside Unicode mode at position 0"}},
                  Options{.unicode = false});
}

// Positions count code points, not bytes: the parenthesis in "ééé)" is at byte 6 but code point 3.
TEST(Errors, PositionsCountCodePoints) {
  expect_refusals({
      {"ééé)", "unmatched closing parenthesis at position 3"},
      {"日本(", "unclosed group at position 2"},
  });
}

// The position is that of the sequence that fails to decode: "a\xE2\x82" starts a three-byte
// sequence at 1 and ends after two bytes.
TEST(Errors, InvalidUtf8Pattern) {
  expect_refusals({
      {"ab\xFF", "invalid UTF-8 in the pattern at position 2"},
      {"\xC0\x80", "invalid UTF-8 in the pattern at position 0"},
      {"a\xE2\x82", "invalid UTF-8 in the pattern at position 1"},
  });
}

// 250 nested groups compile and 251 fail, with the error at the 251st opening bracket, index 250.
// Nested classes share the same limit and reported position.
TEST(Errors, NestingLimit) {
  std::string ok(250, '(');
  ok += "a";
  ok += std::string(250, ')');
  EXPECT_TRUE(Matcher::compile(ok).ok());
  std::string deep(251, '(');
  deep += "a";
  deep += std::string(251, ')');
  Result<Matcher> m = Matcher::compile(deep);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().text(), "the pattern nests deeper than the limit of 250 at position 250");
  std::string classes(251, '[');
  classes += "a";
  classes += std::string(251, ']');
  Result<Matcher> c = Matcher::compile(classes);
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.error().text(), "the pattern nests deeper than the limit of 250 at position 250");
  // Far deeper than the limit still fails cleanly rather than exhausting the stack.
  EXPECT_FALSE(Matcher::compile(std::string(100000, '(')).ok());
}

// This error carries no position because it concerns the whole compiled program. Nested counted
// repetitions multiply, here to 1000*1000*1000 copies of a. \w{300} is large per copy but has only
// 300 copies and stays within the limit.
TEST(Errors, SizeLimitOfTheCompiledPattern) {
  Result<Matcher> m = Matcher::compile("((a{1000}){1000}){1000}");
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().text(), "the compiled pattern exceeds the size limit of 10485760 bytes");
  EXPECT_TRUE(Matcher::compile("\\w{300}").ok());
}

}  // namespace
}  // namespace tarnwick::regex
