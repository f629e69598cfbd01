// The UTF-8 tries of code-point classes: a trie accepts exactly the encodings
// of the class's members, numbers its nodes children first, and the tries made
// at build time are the ones the run-time builder makes, for every spelling of
// the fixed classes the parser can produce.
#include <gtest/gtest.h>

#include <string>

#include "regex/fixed_utf8_tries.hpp"
#include "regex/parser.hpp"
#include "regex/utf8.hpp"
#include "regex/utf8_trie_build.hpp"

namespace tarnwick::regex {
namespace {

// Parses `pattern` with default Options and hands back the class it denotes; the two EXPECTs flag
// a pattern that fails to parse or that parses to something other than a single code-point class.
RangeSet class_of(const std::string& pattern) {
  Result<Expr> expr = parse(pattern, Options{});
  EXPECT_TRUE(expr) << pattern;
  EXPECT_EQ(expr.value().kind, Expr::Kind::Codepoints) << pattern;
  return expr.value().set;
}

// Whether the trie accepts the whole of `bytes`.
bool accepts(const Utf8Trie& trie, const std::string& bytes) {
  // The walk starts at the last node because nodes are numbered children first, so the root comes
  // last. For each byte it scans the current node's edges; if more than one range held the byte,
  // the last match would win.
  std::uint32_t node = static_cast<std::uint32_t>(trie.node_count() - 1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<std::uint8_t>(bytes[i]);
    std::uint32_t next = 0;
    bool found = false;
    for (const Utf8Trie::Edge& e : trie.edges_of(node)) {
      if (e.lo <= b && b <= e.hi) {
        next = e.child;
        found = true;
      }
    }
    // A byte that no edge covers rejects at once. A kLeaf child accepts only if it was reached on
    // the final byte. For example, "A" (0x41) under \w takes a root edge to kLeaf at i = 0, and 0
    // + 1 == 1 accepts.
    if (!found) return false;
    if (next == Utf8Trie::kLeaf) return i + 1 == bytes.size();
    node = next;
  }
  // The bytes ran out before a leaf was reached, meaning they are only a prefix of some encoding,
  // so they are rejected.
  return false;
}

void expect_trie_of(const Utf8Trie& trie, const RangeSet& set, const std::string& what) {
  ASSERT_GT(trie.node_count(), 0u) << what;
  // Checks that every non-leaf child has a lower number than its parent, which is the ordering
  // `accepts` relies on when it starts from node_count() - 1.
  for (std::size_t node = 0; node < trie.node_count(); ++node) {
    for (const Utf8Trie::Edge& e : trie.edges_of(node)) {
      if (e.child != Utf8Trie::kLeaf) {
        ASSERT_LT(e.child, node) << what << ": a child numbered after its parent";
      }
    }
  }
  std::string bytes;
  // Exhaustive over 0..0x10FFFF: the encoding of each code point must be accepted exactly when the
  // set contains that code point.
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    bytes.clear();
    utf8::encode(cp, bytes);
    ASSERT_EQ(accepts(trie, bytes), set.contains(cp)) << what << " at U+" << std::hex << cp;
  }
}

TEST(Utf8Trie, AcceptsExactlyTheClass) {
  // The bracketed lists sit on UTF-8 length boundaries: 0x7FF/0x800 is where two bytes become
  // three, and 0xFFFF/0x10000 is where three become four.
  for (std::string pattern : {"\\p{Greek}", "(?i)\\p{Lu}", "[\\x{80}-\\x{10FFFF}]", "[\\x{7FF}\\x{800}\\x{FFFF}\\x{10000}]",
                              "[^\\x{D800}-\\x{DFFF}]", "\\w", "\\S"}) {
    RangeSet set = class_of(pattern);
    BuiltUtf8Trie built(set);
    expect_trie_of(built.view(), set, pattern);
  }
}

TEST(Utf8Trie, FixedTriesAreTheBuiltOnes) {
  // Different spellings of the same set, such as \w, [\w] and [^\W], or the duplicated [\d\d],
  // must all reach the same fixed trie, because the lookup goes by set, not by text.
  for (std::string pattern : {"\\d", "\\D", "\\s", "\\S", "\\w", "\\W", "(?i)\\d", "(?i)\\S", "(?i)\\w", "(?i)\\W",
                              "[\\w]", "[^\\w]", "[^\\W]", "[\\d\\d]"}) {
    RangeSet set = class_of(pattern);
    const Utf8Trie* fixed = fixed_utf8_trie(set);
    ASSERT_NE(fixed, nullptr) << pattern << " has no fixed trie";
    BuiltUtf8Trie built(set);
    const Utf8Trie& expected = built.view();
    // Node counts, the edge array and each node's edge span must all match field by field, so the
    // fixed trie is laid out exactly as the builder lays it out.
    ASSERT_EQ(fixed->node_count(), expected.node_count()) << pattern;
    ASSERT_EQ(fixed->edges.size(), expected.edges.size()) << pattern;
    for (std::size_t i = 0; i < expected.edges.size(); ++i) {
      EXPECT_EQ(fixed->edges[i].lo, expected.edges[i].lo) << pattern;
      EXPECT_EQ(fixed->edges[i].hi, expected.edges[i].hi) << pattern;
      EXPECT_EQ(fixed->edges[i].child, expected.edges[i].child) << pattern;
    }
    for (std::size_t n = 0; n < expected.node_count(); ++n) {
      EXPECT_EQ(fixed->edges_of_node[n].begin, expected.edges_of_node[n].begin) << pattern;
      EXPECT_EQ(fixed->edges_of_node[n].end, expected.edges_of_node[n].end) << pattern;
    }
  }
  // A set with no prebuilt trie, here Greek, yields nullptr rather than a built trie.
  EXPECT_EQ(fixed_utf8_trie(class_of("\\p{Greek}")), nullptr);
}

}  // namespace
}  // namespace tarnwick::regex
