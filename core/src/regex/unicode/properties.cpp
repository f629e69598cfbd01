// Name lookups over the generated Unicode tables.
#include "regex/unicode/properties.hpp"

#include <algorithm>
#include <string>

#include "regex/unicode/tables.hpp"

namespace tarnwick::regex::unicode {
namespace {

// Drops spaces, underscores, hyphens and tabs and lowercases ASCII letters only, so
// "General_Category" becomes "generalcategory"; other bytes pass through unchanged.
std::string normalise(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '_' || c == '-' || c == '\t') continue;
    out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

RangeSet to_set(std::span<const CodepointRange> ranges) {
  RangeSet set;
  set.reserve(ranges.size());
  for (const CodepointRange& r : ranges) set.push(r.lo, r.hi);
  // Built without canonicalize(), so it relies on the table ranges being sorted and disjoint.
  return set;  // the generated ranges are already canonical
}

// Binary search, so the table must be sorted by key; returns null when the key is absent.
const NamedRanges* find(std::span<const NamedRanges> table, std::string_view key) {
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const NamedRanges& entry, std::string_view k) { return entry.key < k; });
  return (it != table.end() && it->key == key) ? &*it : nullptr;
}

// Names not held in any table: Any is every code point, ASCII is 0 to 0x7F, and Assigned is the
// complement of general category Cn.
std::optional<RangeSet> special(std::string_view key) {
  if (key == "any") return RangeSet(0, kMaxCodepoint);
  if (key == "ascii") return RangeSet(0, 0x7F);
  if (key == "assigned") {
    RangeSet set = to_set(find(kGeneralCategories, "cn")->ranges);
    set.negate(kMaxCodepoint);
    return set;
  }
  return std::nullopt;
}

// Special names are tried first, then the tables in this order, so a key found in two tables takes
// the earlier table's ranges.
std::optional<RangeSet> bare(std::string_view key) {
  if (auto set = special(key)) return set;
  for (auto table : {kGeneralCategories, kScripts, kBinaryProperties}) {
    if (const NamedRanges* entry = find(table, key)) return to_set(entry->ranges);
  }
  return std::nullopt;
}

// Tries the key as written, then without a leading "is".
template <class Lookup>
std::optional<RangeSet> with_is_prefix(const std::string& key, Lookup lookup) {
  if (auto set = lookup(key)) return set;
  // The size check keeps "is" itself from being looked up as an empty name. "isgreek" fails as
  // written and is retried as "greek".
  if (key.size() > 2 && key.compare(0, 2, "is") == 0) return lookup(key.substr(2));
  return std::nullopt;
}

}  // namespace

PropertyResult lookup_property(std::string_view name) {
  auto set = with_is_prefix(normalise(name), [](const std::string& k) { return bare(k); });
  if (!set) return {PropertyLookup::UnknownProperty, {}};
  return {PropertyLookup::Found, std::move(*set)};
}

// Only these three properties take a value, each under a short and a long name. The value is
// searched only in that property's table, so special names such as any are not accepted here.
PropertyResult lookup_property_value(std::string_view property, std::string_view value) {
  std::string prop = normalise(property);
  std::span<const NamedRanges> table;
  if (prop == "gc" || prop == "generalcategory") {
    table = kGeneralCategories;
  } else if (prop == "sc" || prop == "script") {
    table = kScripts;
  } else if (prop == "scx" || prop == "scriptextensions") {
    table = kScriptExtensions;
  } else {
    return {PropertyLookup::UnknownProperty, {}};
  }
  auto set = with_is_prefix(normalise(value), [&](const std::string& k) -> std::optional<RangeSet> {
    const NamedRanges* entry = find(table, k);
    if (!entry) return std::nullopt;
    return to_set(entry->ranges);
  });
  // UnknownValue tells a known property with an unmatched value apart from an unknown property.
  if (!set) return {PropertyLookup::UnknownValue, {}};
  return {PropertyLookup::Found, std::move(*set)};
}

// Built once, on the first call, and shared by every later call.
const RangeSet& perl_digit() {
  static const RangeSet set = to_set(find(kGeneralCategories, "nd")->ranges);
  return set;
}

const RangeSet& perl_space() {
  static const RangeSet set = to_set(find(kBinaryProperties, "whitespace")->ranges);
  return set;
}

const RangeSet& perl_word() {
  static const RangeSet set = to_set(kPerlWord);
  return set;
}

// Searches kPerlWord directly instead of building a RangeSet, using the same upper_bound test as
// RangeSet::contains.
bool is_word_codepoint(std::uint32_t cp) {
  auto it = std::upper_bound(kPerlWord.begin(), kPerlWord.end(), cp,
                             [](std::uint32_t v, const CodepointRange& r) { return v < r.lo; });
  return it != kPerlWord.begin() && std::prev(it)->hi >= cp;
}

// One pass is enough because each code point has a pair to every other member of its case class.
// For each range it finds the first pair whose from is at least lo, pushes every to whose from
// lies in the range, and canonicalize() merges those single points.
void fold_unicode(RangeSet& set) {
  RangeSet folded = set;
  for (const ClassRange& r : set.ranges()) {
    auto it = std::lower_bound(kCaseFoldPairs.begin(), kCaseFoldPairs.end(), r.lo,
                               [](const FoldPair& p, std::uint32_t v) { return p.from < v; });
    for (; it != kCaseFoldPairs.end() && it->from <= r.hi; ++it) folded.push(it->to, it->to);
  }
  folded.canonicalize();
  set = std::move(folded);
}

}  // namespace tarnwick::regex::unicode
