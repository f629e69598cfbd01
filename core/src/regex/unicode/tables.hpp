// The Unicode data the regular-expression engine needs, as sorted code-point
// ranges: general categories, scripts, script extensions, binary properties,
// the Perl word class and the case classes of case-insensitive matching. The
// definitions are generated from the Unicode Character Database by
// scripts/gen_unicode_tables.py; named tables are keyed by loosely normalised
// names (lower case, without spaces, underscores or hyphens) and sorted by key
// for binary search.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tarnwick::regex::unicode {

struct CodepointRange {
  std::uint32_t lo;
  std::uint32_t hi;
};

struct NamedRanges {
  std::string_view key;
  std::span<const CodepointRange> ranges;
};

// A code point and another member of its case class; one pair per ordered
// pair of distinct members, sorted by `from`. A case class holds the code
// points Python's re matches with each other under IGNORECASE: those with the
// same lowercase form, joined with the lowercase forms that share an uppercase
// form (i and dotless i with I and dotted I, s and long s with S, the Greek
// symbol variants, ...). This is wider than Unicode's simple case folding.
struct FoldPair {
  std::uint32_t from;
  std::uint32_t to;
};

extern const std::span<const NamedRanges> kGeneralCategories;
extern const std::span<const NamedRanges> kScripts;
extern const std::span<const NamedRanges> kScriptExtensions;
extern const std::span<const NamedRanges> kBinaryProperties;
extern const std::span<const CodepointRange> kPerlWord;
extern const std::span<const FoldPair> kCaseFoldPairs;

}  // namespace tarnwick::regex::unicode
