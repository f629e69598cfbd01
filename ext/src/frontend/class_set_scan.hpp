// The class-set scan: finds, in a pattern written for Python's `re`, the first
// construct that this engine reads as a class-set operator and `re` reads as
// literal characters: a nested `[` inside a class, and `&&`, `--`, `~~` after
// some class content. Such a pattern would denote different sets in the two
// engines, so admission refuses it. Positions count code points.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tarnwick::frontend {

struct ClassSetOperator {
  std::string_view construct;  // "nested set", "set intersection", ...
  std::size_t position;        // in code points from the start of the text
};

// The first class-set operator in the UTF-8 `pattern`, if any.
std::optional<ClassSetOperator> find_class_set_operator(std::string_view pattern);

}  // namespace tarnwick::frontend
