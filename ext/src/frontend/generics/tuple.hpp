// `tuple[...]` in all its shapes: `tuple[()]`, a fixed prefix, a repeating
// tail written `X, ...`, and tuples unpacked into it (`*tuple[...]` or
// `Unpack[tuple[...]]`), which splice their items in or supply the tail.
// The whole argument list is scanned for structural faults before any
// element is built, so a misplaced `...` is reported whatever the elements.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// `arguments` is the tuple typing.get_args returned.
std::optional<ir::Node> read_tuple(PyObject* arguments, BuildContext& context);

}  // namespace tarnwick::frontend
