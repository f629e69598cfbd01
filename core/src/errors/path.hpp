// `PathSegment` and `Path`: where in the checked value a failure happened, one
// step per container entered, from the root.
//
// A key segment names a record field, an attribute or a dict key. Field and
// attribute names are borrowed from the schema: the segment shares the
// schema's own text (one reference-count increment, no copy), so descending
// into a record while explaining a failure allocates nothing. Only the text
// of a dict key, made at run time, is owned by its segment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ir/node.hpp"

namespace tarnwick::errors {

// A record field, an attribute, a str dict key, or the text of another key.
class KeySegment {
 public:
  KeySegment() noexcept = default;
  // Shares a name the schema holds; the text stays alive with the segment.
  static KeySegment borrowing(const ir::Text& name) noexcept { return KeySegment(name); }
  // Owns a copy of a text made at run time.
  KeySegment(std::string_view text) : text_(ir::make_text(text)) {}

  std::string_view text() const noexcept { return ir::view(text_); }
  friend bool operator==(const KeySegment& a, const KeySegment& b) noexcept { return a.text() == b.text(); }

 private:
  explicit KeySegment(const ir::Text& shared) noexcept : text_(shared) {}
  ir::Text text_;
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
