// The homogeneous containers: `list[T]`, `set[T]`, `frozenset[T]` and the
// mapping `dict[K, V]`. Their arguments are type arguments, so a string
// there is a forward reference, refused; the element forms take exactly one
// argument and say how to write what the user probably meant otherwise.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// `spec` is the whole form (quoted by the arity refusal), `arguments` the
// tuple typing.get_args returned.
std::optional<ir::Node> read_list(PyObject* spec, PyObject* arguments, BuildContext& context);
std::optional<ir::Node> read_set(PyObject* spec, PyObject* arguments, bool is_frozen,
                                 BuildContext& context);
std::optional<ir::Node> read_dict(PyObject* arguments, BuildContext& context);

}  // namespace tarnwick::frontend
