// `read_list_literal`: the list literal, the schema's way to write a list
// of fixed or partly fixed length. `[]` is the empty list, `[A]` a list of
// A, `[A, B]` exactly two items, and a trailing `...` makes the item before
// it a repeating tail: `[A, B, ...]` is an A followed by any number of B.
// Items are read in value position, so `["a"]` holds the string "a".
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// `list` is a list (or list subclass instance).
std::optional<ir::Node> read_list_literal(PyObject* list, BuildContext& context);

}  // namespace tarnwick::frontend
