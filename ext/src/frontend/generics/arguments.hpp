// The arguments of generic forms. A type argument (of list, dict, tuple, the
// unions and the qualifiers) is a type, so a str or ForwardRef there is
// refused as a forward reference rather than read as the literal string;
// forms that take one argument refuse any other count with a hint.
#pragma once

#include <optional>
#include <string_view>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

std::optional<ir::Node> build_argument(PyObject* argument, BuildContext& context);

// The one item of `arguments` (a tuple), or null with the arity refusal set,
// quoting the whole `spec` and ending with `hint`.
PyObject* single_argument(PyObject* spec, PyObject* arguments, std::string_view hint);

}  // namespace tarnwick::frontend
