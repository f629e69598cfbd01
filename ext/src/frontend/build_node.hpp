// The frontend's one recursive entry: turns a schema spec (a type, a typing
// form, a constant, a literal container, a validator) into a node of the
// schema under construction.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"

namespace tarnwick::frontend {

// The node for `spec`, or std::nullopt with a Python exception set. Whatever
// was inserted into the context before a failure stays there (the caller
// discards the whole context).
std::optional<ir::Node> build_node(PyObject* spec, BuildContext& context);

}  // namespace tarnwick::frontend
