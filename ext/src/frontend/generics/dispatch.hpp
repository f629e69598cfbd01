// `read_generic`: a parameterised typing form (`X | Y`, `Union[...]`,
// `Optional[...]`, `Literal[...]`, `Callable[...]`, the TypedDict qualifiers,
// the parameterised containers) read by dispatching on its origin, compared
// by identity; an origin outside that list is refused by name.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// `origin` and `arguments` (a tuple) come from typing.get_origin/get_args.
std::optional<ir::Node> read_generic(PyObject* spec, PyObject* origin, PyObject* arguments,
                                     BuildContext& context);

}  // namespace tarnwick::frontend
