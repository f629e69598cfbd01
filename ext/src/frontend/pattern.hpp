// Pattern markers: an `Annotated` metadata item with a `pattern` attribute
// (a compiled `re.Pattern`, or any marker shaped like one) constrains a text
// to match that regular expression. Admitting one means reading `pattern`
// and `flags` through the marker table, translating the flags the engine
// can carry, refusing patterns the two engines would read differently, and
// compiling the anchored form; the result is one `Regex` constraint.
#pragma once

#include <optional>

#include "frontend/annotated/marker_table.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// The `Regex` constraint for the pattern marker `item`, whose class is
// described by `entry` (read `pattern` and `flags` with `entry.read`).
// std::nullopt with the refusal (or the interpreter's exception) set.
std::optional<ir::Constraint> admit_pattern_marker(PyObject* item, const MarkerClass& entry);

}  // namespace tarnwick::frontend
