// `PathSegment` and `Path`: where in the checked value a failure happened, one
// step per container entered, from the root. Segments own their texts (a
// path is copied only when a violation is recorded, off the success path).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tarnwick::errors {

// A record field, an attribute, a str dict key, or the text of another key.
struct KeySegment {
  std::string text;
  friend bool operator==(const KeySegment&, const KeySegment&) = default;
};
// An int dict key that fits in 64 signed bits.
struct IntKeySegment {
  int64_t value;
  friend bool operator==(const IntKeySegment&, const IntKeySegment&) = default;
};
// The decimal text of an int dict key outside 64 signed bits.
struct BigIntKeySegment {
  std::string decimal;
  friend bool operator==(const BigIntKeySegment&, const BigIntKeySegment&) = default;
};
// A position in a list, tuple or JSON array.
struct IndexSegment {
  uint64_t index;
  friend bool operator==(const IndexSegment&, const IndexSegment&) = default;
};

using PathSegment = std::variant<KeySegment, IntKeySegment, BigIntKeySegment, IndexSegment>;
using Path = std::vector<PathSegment>;

}  // namespace tarnwick::errors
