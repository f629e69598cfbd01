// `read_typed_dict`: a TypedDict class as a record. Each annotation is a
// field, required as the class's `__required_keys__` says unless a
// `Required`/`NotRequired` qualifier (possibly under `ReadOnly`) says so
// itself. Extra keys follow the class: none when it is closed, string keys
// with `__extra_items__` values when it declares them, and otherwise any
// string key with any value (a plain TypedDict is open).
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

std::optional<ir::Node> read_typed_dict(PyObject* cls, BuildContext& context);

}  // namespace tarnwick::frontend
