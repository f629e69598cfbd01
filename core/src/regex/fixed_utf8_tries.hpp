// The UTF-8 tries of the fixed Unicode classes: \d \s \w, plain, negated and
// case-folded, which patterns use far more than any other large class. They
// are made when the library is built, by fixed_utf8_tries_gen.cpp with the
// same Unicode tables and the same trie builder the engine uses at run time,
// so a pattern's first use of \w costs no trie building.
#pragma once

#include <span>

#include "regex/range_set.hpp"
#include "regex/utf8_trie.hpp"

namespace tarnwick::regex {

struct FixedUtf8Trie {
  std::span<const ClassRange> ranges;  // the class
  Utf8Trie trie;
};

// Every fixed class, each once (defined in the generated source).
extern const std::span<const FixedUtf8Trie> kFixedUtf8Tries;

// The fixed trie of `set`, or null when `set` is no fixed class.
const Utf8Trie* fixed_utf8_trie(const RangeSet& set);

}  // namespace tarnwick::regex
