// Unicode classes by name: the `\p{...}` lookups (general categories, scripts,
// script extensions, binary properties and the special names Any, ASCII and
// Assigned), the Unicode meaning of the Perl classes \d \s \w, and the
// case-insensitive closure of a class as Python's re reads it. Names match
// loosely: case, spaces, underscores, hyphens and a leading "is" are ignored.
#pragma once

#include <optional>
#include <string_view>

#include "regex/range_set.hpp"

namespace tarnwick::regex::unicode {

inline constexpr std::uint32_t kMaxCodepoint = 0x10FFFF;

enum class PropertyLookup { Found, UnknownProperty, UnknownValue };

struct PropertyResult {
  PropertyLookup status;
  RangeSet set;
};

// `\pL`, `\p{Greek}`, `\p{Alphabetic}`: a bare name.
PropertyResult lookup_property(std::string_view name);
// `\p{Script=Greek}`, `\p{gc=Lu}`, `\p{scx=Grek}`.
PropertyResult lookup_property_value(std::string_view property, std::string_view value);

const RangeSet& perl_digit();
const RangeSet& perl_space();
const RangeSet& perl_word();
bool is_word_codepoint(std::uint32_t cp);

// Closes the set under case-insensitive matching: adds every other member of
// the case class of each member (the code points re matches with it under
// IGNORECASE; see kCaseFoldPairs).
void fold_unicode(RangeSet& set);

}  // namespace tarnwick::regex::unicode
