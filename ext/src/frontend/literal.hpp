// `read_literal`: `Literal[a, b, ...]` as the union of the constants it
// names. Each argument is read in value position (a str is the string
// itself); a class, list, dict or set argument is refused, because it would
// otherwise be read as a schema of its own rather than as a constant.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// `arguments` is the tuple `typing.get_args` returned.
std::optional<ir::Node> read_literal(PyObject* arguments, BuildContext& context);

}  // namespace tarnwick::frontend
