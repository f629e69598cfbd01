// Whole-text matching, feature by feature: each table row is a pattern, a text
// and whether the anchored pattern matches the whole text. Every row runs on
// the matcher as compiled (DFA when it fits) and on the NFA simulation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/matcher.hpp"
#include "regex_test_support.hpp"

namespace tarnwick::regex {
namespace {

struct Case {
  std::string pattern;
  std::string text;
  bool expected;
};

void run_table(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern " + test::show(c.pattern) + " text " + test::show(c.text));
    Result<Matcher> m = anchored(c.pattern);
    ASSERT_TRUE(m.ok()) << m.error().text();
    EXPECT_EQ(m.value().matches(c.text), test::outcome(c.expected));
    EXPECT_EQ(test::nfa_matches_whole(c.pattern, c.text), c.expected);
  }
}

TEST(Matching, LiteralsAndEscapes) {
  run_table({
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"abc", "abcd", false},
      {"", "", true},
      {"", "a", false},
      {"é", "é", true},
      {"日本", "日本", true},
      {"\\n\\t\\r\\f\\v\\a", "\n\t\r\f\v\a", true},
      {"\\x41\\x{42}\\x{1F600}", "AB\xF0\x9F\x98\x80", true},
      {"\\u00e9\\U0001F600\\u{41}", "é\xF0\x9F\x98\x80" "A", true},
      {"\\xE9", "é", true},  // a code point in Unicode mode
      {"\\.\\*\\+\\?\\(\\)\\[\\]\\{\\}\\|\\^\\$\\\\\\-\\&\\~\\#\\ ", ".*+?()[]{}|^$\\-&~# ", true},
      {"a.c", "abc", true},
      {"a.c", "a\nc", false},
      {"a.c", "aéc", true},
      {"a.c", "a\xF0\x9F\x98\x80" "c", true},
      {"...", "aé", false},
  });
}

TEST(Matching, AlternationAndGroups) {
  run_table({
      {"a|b|c", "b", true},
      {"a|b|c", "d", false},
      {"ab|cd", "cd", true},
      {"ab|cd", "ad", false},
      {"a(b|c)d", "acd", true},
      {"a(?:b|c)d", "abd", true},
      {"a(?P<x>b|c)d", "abd", true},
      {"a(?<x>b)(?<y>c)", "abc", true},
      {"a|", "", true},
      {"()", "", true},
      {"(|a)b", "b", true},
      {"((((a))))", "a", true},
  });
}

TEST(Matching, Repetitions) {
  run_table({
      {"a*", "", true},
      {"a*", "aaaa", true},
      {"a+", "", false},
      {"a+", "aaa", true},
      {"a?b", "b", true},
      {"a?b", "aab", false},
      {"a{3}", "aaa", true},
      {"a{3}", "aa", false},
      {"a{2,}", "aaaaa", true},
      {"a{2,}", "a", false},
      {"a{2,3}", "aaa", true},
      {"a{2,3}", "aaaa", false},
      {"a{,2}", "aa", true},
      {"a{,2}", "aaa", false},
      {"a{0}", "", true},
      {"a{0,0}b", "b", true},
      {"a*?b+?c??", "aabbc", true},
      {"a{2,3}?", "aa", true},
      {"(ab)+", "ababab", true},
      {"(ab)+", "ababa", false},
      {"(a|bc){2}", "bca", true},
      {"(a*)*", "aaa", true},
      {"(a*)+b", "b", true},
      {"(?:a?){3}a{3}", "aaa", true},
      {"(?U)a+", "aaa", true},
      {"[a-z0-9_-]{3,16}", "user_name-1", true},
      {"[a-z0-9_-]{3,16}", "ab", false},
      {"[a-z0-9_-]{3,16}", "abcdefghijklmnopq", false},
      {"\\b*a", "a", true},
  });
}

TEST(Matching, BracketedClasses) {
  run_table({
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[a-c]+", "abcabc", true},
      {"[^a-c]", "d", true},
      {"[^a-c]", "b", false},
      {"[^a]", "\n", true},
      {"[^a]", "é", true},
      {"[]a]", "]", true},
      {"[^]a]", "]", false},
      {"[]-a]", "_", true},  // ']' to 'a'
      {"[a-]", "-", true},
      {"[-a]", "-", true},
      {"[--a]", "0", true},  // '-' to 'a'
      {"[a\\-z]", "-", true},
      {"[a\\-z]", "b", false},
      {"[\\d\\s]", " ", true},
      {"[\\d\\s]", "x", false},
      {"[\\x41-\\x43]", "B", true},
      {"[é-ë]", "ê", true},
      {"[\\u{1F600}-\\u{1F64F}]", "\xF0\x9F\x98\x8A", true},
      {"[a[bc]]", "c", true},
      {"[a[^b]]", "b", false},
      {"[a[^b]]", "z", true},
      {"[^[a]]", "a", false},
      {"[[]]]", "]", true},  // the nested class holds "]"
      {"[a#b]", "#", true},
  });
}

TEST(Matching, ClassSetOperators) {
  run_table({
      {"[a-z&&[^aeiou]]", "b", true},
      {"[a-z&&[^aeiou]]", "e", false},
      {"[a-z--aeiou]", "e", false},
      {"[a-z--aeiou]", "z", true},
      {"[a-c~~b-d]", "a", true},
      {"[a-c~~b-d]", "b", false},
      {"[a-c~~b-d]", "d", true},
      {"[ab&&bc]", "b", true},  // union binds tighter
      {"[ab&&bc]", "a", false},
      {"[a-z--b--c]", "c", false},  // left to right
      {"[a-z--b--c]", "d", true},
      {"[a-z&&b-y--c]", "c", false},
      {"[a-z&&b-y--c]", "d", true},
      {"[^a-z&&b]", "b", false},  // negation applies to the whole
      {"[^a-z&&b]", "a", true},
      {"[\\pL&&\\p{Greek}]", "λ", true},
      {"[\\pL&&\\p{Greek}]", "a", false},
      {"[\\w--\\d]", "5", false},
      {"[a&&]", "a", false},
      {"[&&a]", "&", true},
      {"[~~]", "~", true},
  });
}

TEST(Matching, AsciiClasses) {
  run_table({
      {"[[:alpha:]]+", "abcXYZ", true},
      {"[[:alpha:]]", "é", false},
      {"[[:digit:]]", "7", true},
      {"[[:^digit:]]", "7", false},
      {"[[:^digit:]]", "x", true},
      {"[[:alnum:]_]+", "a_1", true},
      {"[[:space:]]", "\v", true},
      {"[[:blank:]]", "\n", false},
      {"[[:punct:]]", "!", true},
      {"[[:punct:]]", "a", false},
      {"[[:upper:][:digit:]]", "Q", true},
      {"[[:xdigit:]]+", "09afAF", true},
      {"[[:xdigit:]]", "g", false},
      {"[[:word:]]", "_", true},
      {"[[:cntrl:]]", "\x7f", true},
      {"[[:print:]]", " ", true},
      {"[[:graph:]]", " ", false},
      {"[[:lower:]]", "a", true},
      {"[[:ascii:]]", "\x7f", true},
      {"[[:ascii:]]", "é", false},
      {"[[:foo]]", "f", true},  // not an ASCII class: a nested class of ":foo"
  });
}

TEST(Matching, PerlClassesAreUnicode) {
  run_table({
      {"\\d+", "0123456789", true},
      {"\\d", "٣", true},  // ARABIC-INDIC DIGIT THREE
      {"\\d", "²", false},  // superscript two is No, not Nd
      {"\\D", "a", true},
      {"\\D", "5", false},
      {"\\s", "\u00a0", true},  // no-break space
      {"\\s", "\u2003", true},
      {"\\s", "\x1c", false},  // not White_Space
      {"\\S", " ", false},
      {"\\w+", "héllo_wörld42", true},
      {"\\w+", "Ελληνικά", true},
      {"\\w", "\u0301", true},  // combining acute accent is a mark
      {"\\w", "-", false},
      {"\\W", "-", true},
      {"\\W", "ß", false},
      {"[\\W\\d]", "5", true},
      {"[^\\W]", "a", true},
  });
}

TEST(Matching, UnicodeProperties) {
  run_table({
      {"\\pL+", "abcλ", true},
      {"\\pL", "1", false},
      {"\\p{L}", "ж", true},
      {"\\p{Lu}", "Ж", true},
      {"\\p{Lu}", "ж", false},
      {"\\p{Ll}", "ж", true},
      {"\\p{Uppercase_Letter}", "A", true},
      {"\\p{Greek}+", "αβγ", true},
      {"\\p{Greek}", "a", false},
      {"\\p{Script=Greek}", "Ω", true},
      {"\\p{sc=Grek}", "Ω", true},
      {"\\p{sc:Latn}", "a", true},
      {"\\p{scx=Grek}", "\u0342", true},  // combining perispomeni: Inherited, extends to Greek
      {"\\p{sc=Grek}", "\u0342", false},
      {"\\p{Han}", "日", true},
      {"\\p{Cyrillic}", "ж", true},
      {"\\P{Greek}", "a", true},
      {"\\P{Greek}", "α", false},
      {"\\p{^Greek}", "α", false},
      {"\\p{sc!=Greek}", "a", true},
      {"\\p{gc=Nd}", "5", true},
      {"\\p{General_Category=Decimal_Number}", "5", true},
      {"\\p{N}", "²", true},
      {"\\p{Alphabetic}", "ª", true},
      {"\\p{White_Space}", "\u2028", true},
      {"\\p{whitespace}", " ", true},
      {"\\p{Is Greek}", "α", true},
      {"\\p{Any}", "\xF4\x8F\xBF\xBF", true},
      {"\\p{ASCII}", "é", false},
      {"\\p{Assigned}", "\xEF\xBF\xBF", false},  // U+FFFF is a noncharacter
      {"\\p{Cn}", "\xEF\xBF\xBF", true},
  });
}

// Case-insensitive matching joins the code points Python's re joins under
// IGNORECASE: equal lowercase forms, and lowercase forms sharing an uppercase.
TEST(Matching, CaseInsensitiveAsPythonRe) {
  run_table({
      {"(?i)abc", "AbC", true},
      {"(?i)abc", "abd", false},
      {"(?i)k", "\u212a", true},  // KELVIN SIGN folds to k
      {"(?i)\u212a", "K", true},
      {"(?i)s", "\u017f", true},  // LATIN SMALL LETTER LONG S
      {"(?i)σ", "ς", true},
      {"(?i)σ", "Σ", true},
      {"(?i)ǆ", "ǅ", true},  // titlecase member of the orbit
      {"(?i)ß", "ẞ", true},
      {"(?i)ß", "ss", false},  // one code point to one
      {"(?i)i", "\u0131", true},  // LATIN SMALL LETTER DOTLESS I
      {"(?i)i", "\u0130", true},  // LATIN CAPITAL LETTER I WITH DOT ABOVE
      {"(?i)\u0131", "I", true},
      {"(?i)\u0130", "\u0131", true},
      {"(?i)[a-z]", "\u0130", true},
      {"(?i)[^a-z]", "\u0131", false},
      {"(?i)[^a-z]", "\u0130", false},
      {"(?i)\u0390", "\u1fd3", true},  // the same letter, as a Greek and an extended Greek code point
      {"(?i)\ufb05", "\ufb06", true},  // the ligatures of long s and of s with t
      {"(?i)\u0130", "j", false},
      {"(?i)[a-c]", "B", true},
      {"(?i)[^a]", "A", false},
      {"(?i)[^a]", "b", true},
      {"(?i)\\p{Lu}", "a", true},
      {"(?i)[k-k]", "\u212a", true},
      {"(?i)[a-z--k]", "K", false},
      {"(?i)[a-z--k]", "\u212a", false},
      {"(?i)é", "É", true},
      {"(?i)Straße", "STRAßE", true},
      {"a(?i)b", "aB", true},
      {"a(?i)b", "AB", false},
      {"(?i:a)b", "Ab", true},
      {"(?i:a)b", "AB", false},
      {"(?i)a(?-i)b", "Ab", true},
      {"(?i)a(?-i)b", "AB", false},
      {"(?i)a(?-i:b)c", "AbC", true},
      {"(?i)a|b", "B", true},  // flags continue across alternatives of the group
  });
}

TEST(Matching, LineAndDotFlags) {
  run_table({
      {"(?s).", "\n", true},
      {"(?s:.)", "\n", true},
      {"(?s)(?-s:.)", "\n", false},
      {"a$", "a", true},
      {"a$", "a\n", false},  // $ is the end of the text without m
      {"(?m)a$\\n^b", "a\nb", true},
      {"(?m)^a$", "a", true},
      {"a^b", "ab", false},
      {"(?m)a\\n^b$\\n", "a\nb\n", true},
      {"(?m).*$\\n.*", "one\ntwo", true},
      {"\\Aabc\\z", "abc", true},
      {"\\Aabc\\Z", "abc", true},
      {"abc\\Z", "abc\n", false},  // the very end, as re reads \Z
      {"(?m)a\\Z\\n", "a\n", false},
      {"(?m)a$\\nb\\Z", "a\nb", true},
      {"(?m)\\A$", "", true},
      {"(?ms)^.*$", "a\nb", true},
  });
}

TEST(Matching, WordBoundaries) {
  run_table({
      {"\\bfoo\\b", "foo", true},
      {".*\\bfoo\\b.*", "a foo b", true},
      {".*\\bfoo\\b.*", "afoo b", false},
      {".*\\Bfoo.*", "afoo", true},
      {".*\\Bfoo.*", "a foo", false},
      {".*\\bé.*", "aé", false},  // Unicode: é is a word character
      {".*\\bé.*", " é", true},
      {".*(?-u:\\b)é", "aé", true},  // ASCII: é's bytes are not word bytes
      {"(?-u:.*\\b\\xC3\\xA9.*)", "a\xC3\xA9", true},
      {"\\b", "", false},
      {"\\B", "", true},
      {"a\\b", "a", true},
      {"(?-u:a\\B)", "a", false},
  });
}

TEST(Matching, VerboseMode) {
  run_table({
      {"(?x) a b c ", "abc", true},
      {"(?x) a # a comment\n b", "ab", true},
      {"(?x) a\\ b", "a b", true},
      {"(?x) a [ ] b", "a b", true},  // spaces inside a class are members
      {"(?x) a [#] b", "a#b", true},
      {"(?x) a # trailing comment", "a", true},
      {"(?x: a b ) c", "abc", false},  // the space before c counts again
      {"(?x: a b ) c", "ab c", true},
      {"(?x) a + b", "aaab", true},
  });
}

TEST(Matching, BytesOutsideUnicodeMode) {
  run_table({
      {"(?-u:\\xFF)", "\xFF", true},
      {"(?-u:\\xE9)", "é", false},
      {"(?-u:\\xC3\\xA9)", "é", true},
      {"(?-u:.)", "é", false},  // one byte
      {"(?-u:..)", "é", true},
      {"(?s-u:.)", "\n", true},
      {"(?-u:[\\x80-\\xFF]+)", "é日", true},
      {"(?-u:[^a])", "\xFF", true},
      {"(?-u:\\w)", "é", false},
      {"(?-u:\\w\\w)", "é", false},
      {"(?-u:\\d)", "٣", false},
      {"(?-u:é)", "é", true},  // a literal stands for its UTF-8 bytes
      {"(?i-u:abc)", "ABC", true},
      {"(?i-u:[a-c])", "B", true},
      {"(?-u:(?u:.))", "é", true},
      {"(?-u:[[:alpha:]]+)", "abc", true},
  });
}

TEST(Matching, SearchWithoutAnchors) {
  struct Search {
    std::string pattern;
    std::string text;
    bool expected;
  };
  std::vector<Search> cases = {
      {"b", "abc", true},    {"d", "abc", false},      {"^b", "abc", false},    {"(?m)^b", "a\nb", true},
      {"c$", "abc", true},   {"b$", "abc", false},     {"", "", true},          {"", "xyz", true},
      {"\\bb", "a b", true}, {"\\bb", "ab", false},    {"é", "café", true},     {"[^a]", "aaa", false},
      {"a|b\\z", "xb", true}, {"\\Ab|c", "xc", true}, {"\\Ab|c", "xb", false}, {"(?-u:\\xA9)", "é", true},
  };
  for (const Search& c : cases) {
    SCOPED_TRACE("pattern " + test::show(c.pattern) + " text " + test::show(c.text));
    Result<Matcher> m = Matcher::compile(c.pattern);
    ASSERT_TRUE(m.ok()) << m.error().text();
    EXPECT_EQ(m.value().matches(c.text), test::outcome(c.expected));
  }
}

TEST(Matching, AnchoringCannotBeEscaped) {
  // Pasting the text into \A(?:...)\z would let its parenthesis close the group.
  Result<Matcher> m = anchored("a)|(b");
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().text(), "unmatched closing parenthesis at position 1");
  // A trailing comment in verbose mode ends with the text.
  Result<Matcher> comment = anchored("(?x)a # note");
  ASSERT_TRUE(comment.ok());
  EXPECT_EQ(comment.value().matches("a"), Outcome::Match);
  EXPECT_EQ(comment.value().matches("ab"), Outcome::NoMatch);
}

TEST(Matching, SurrogateCodepointsAreCharacters) {
  // Text carrying a lone surrogate (its generalised UTF-8 form) still has
  // one character there.
  run_table({
      {".", "\xED\xA0\x80", true},
      {"\\x{D800}", "\xED\xA0\x80", true},
      {"[^a]", "\xED\xBF\xBF", true},
      {"\\p{Cs}", "\xED\xB0\x80", true},
      {".", "\xC0\x80", false},  // overlong
      {".", "\xFF", false},
  });
}

TEST(Matching, CopiesShareOneProgram) {
  Result<Matcher> m = anchored("[a-z]+");
  ASSERT_TRUE(m.ok());
  Matcher copy = m.value();
  EXPECT_EQ(copy.matches("abc"), Outcome::Match);
  EXPECT_EQ(copy.matches("ab1"), Outcome::NoMatch);
}

}  // namespace
}  // namespace tarnwick::regex
