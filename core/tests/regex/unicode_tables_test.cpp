// Structural checks of the generated Unicode tables that catch generator
// faults: keys sorted for binary search, ranges canonical, the general
// categories and the scripts each partitioning the code space, folding orbits
// symmetric, the Perl classes closed under folding; plus spot checks of
// well-known code points.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "regex/unicode/properties.hpp"
#include "regex/unicode/tables.hpp"

namespace tarnwick::regex::unicode {
namespace {

void expect_canonical(std::span<const CodepointRange> ranges, const std::string& what) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_LE(ranges[i].lo, ranges[i].hi) << what;
    EXPECT_LE(ranges[i].hi, kMaxCodepoint) << what;
    if (i > 0) {
      EXPECT_GT(ranges[i].lo, ranges[i - 1].hi + 1) << what << " at range " << i;
    }
  }
}

TEST(UnicodeTables, KeysSortedAndRangesCanonical) {
  for (auto table : {kGeneralCategories, kScripts, kScriptExtensions, kBinaryProperties}) {
    ASSERT_FALSE(table.empty());
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (i > 0) {
        EXPECT_LT(table[i - 1].key, table[i].key);
      }
      expect_canonical(table[i].ranges, std::string(table[i].key));
    }
  }
  expect_canonical(kPerlWord, "word");
}

// Counts, for every code point, the values of `names` that contain it.
std::vector<std::uint8_t> coverage(const std::vector<std::string>& names, PropertyResult (*lookup)(std::string_view)) {
  std::vector<std::uint8_t> count(kMaxCodepoint + 1, 0);
  for (const std::string& name : names) {
    PropertyResult r = lookup(name);
    EXPECT_EQ(r.status, PropertyLookup::Found) << name;
    for (const ClassRange& range : r.set.ranges()) {
      for (std::uint32_t cp = range.lo; cp <= range.hi; ++cp) ++count[cp];
    }
  }
  return count;
}

TEST(UnicodeTables, GeneralCategoriesPartitionTheCodeSpace) {
  std::vector<std::string> leaves = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No",
                                     "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So",
                                     "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"};
  std::vector<std::uint8_t> count = coverage(leaves, lookup_property);
  for (std::uint32_t cp = 0; cp <= kMaxCodepoint; ++cp) ASSERT_EQ(count[cp], 1) << std::hex << cp;
}

TEST(UnicodeTables, ScriptsPartitionTheCodeSpace) {
  // Each script appears under several keys (code, name, aliases) sharing one
  // array of ranges; count each array once.
  std::set<const CodepointRange*> arrays;
  std::vector<std::uint8_t> count(kMaxCodepoint + 1, 0);
  for (const NamedRanges& entry : kScripts) {
    if (!arrays.insert(entry.ranges.data()).second) continue;
    for (const CodepointRange& range : entry.ranges) {
      for (std::uint32_t cp = range.lo; cp <= range.hi; ++cp) ++count[cp];
    }
  }
  for (std::uint32_t cp = 0; cp <= kMaxCodepoint; ++cp) ASSERT_EQ(count[cp], 1) << std::hex << cp;
}

TEST(UnicodeTables, FoldingOrbitsAreSymmetric) {
  for (std::size_t i = 0; i < kCaseFoldPairs.size(); ++i) {
    const FoldPair& p = kCaseFoldPairs[i];
    if (i > 0) {
      EXPECT_LE(kCaseFoldPairs[i - 1].from, p.from);
    }
    RangeSet orbit(p.to, p.to);
    fold_unicode(orbit);
    EXPECT_TRUE(orbit.contains(p.from)) << std::hex << p.from << " -> " << p.to;
  }
}

// The parser relies on it to skip folding \d \s \w under case-insensitivity.
TEST(UnicodeTables, PerlClassesAreClosedUnderFolding) {
  for (const RangeSet* set : {&perl_digit(), &perl_space(), &perl_word()}) {
    RangeSet folded = *set;
    fold_unicode(folded);
    ASSERT_EQ(folded.ranges().size(), set->ranges().size());
    for (std::size_t i = 0; i < set->ranges().size(); ++i) {
      EXPECT_EQ(folded.ranges()[i].lo, set->ranges()[i].lo);
      EXPECT_EQ(folded.ranges()[i].hi, set->ranges()[i].hi);
    }
  }
}

TEST(UnicodeTables, SpotChecks) {
  struct Spot {
    std::string property;
    std::uint32_t cp;
    bool member;
  };
  for (const Spot& s : std::vector<Spot>{
           {"Lu", 0x41, true},      {"Ll", 0xDF, true},         {"Lt", 0x1C5, true},        {"Nd", 0x660, true},
           {"Zl", 0x2028, true},    {"Cs", 0xD800, true},       {"Co", 0xE000, true},       {"Co", 0x10FFFD, true},
           {"Cn", 0x10FFFF, true},  {"Lo", 0x4E00, true},       {"Lo", 0x9FFF, true},       {"Lo", 0x323AF, true},
           {"Cn", 0x323B0, true},   {"Greek", 0x3A9, true},     {"Latin", 0x3A9, false},    {"Han", 0x3007, true},
           {"Common", 0x20, true},  {"Inherited", 0x300, true}, {"Unknown", 0x378, true},   {"White_Space", 0x85, true},
           {"Alphabetic", 0x345, true}, {"Math", 0x2B, true},   {"ID_Start", 0x30, false},  {"XID_Continue", 0x30, true},
       }) {
    PropertyResult r = lookup_property(s.property);
    ASSERT_EQ(r.status, PropertyLookup::Found) << s.property;
    EXPECT_EQ(r.set.contains(s.cp), s.member) << s.property << " " << std::hex << s.cp;
  }
  EXPECT_TRUE(is_word_codepoint('_'));
  EXPECT_TRUE(is_word_codepoint(0x200D));  // ZERO WIDTH JOINER (Join_Control)
  EXPECT_FALSE(is_word_codepoint(0x2D));
}

}  // namespace
}  // namespace tarnwick::regex::unicode
