// `read_annotated`: `Annotated[T, m1, m2, ...]` as T narrowed by the
// constraints its metadata describes. The constraints are checked against
// the base (admission), then kept sorted by kind and payload without
// duplicates, so equal constraint sets compare equal however they were
// written. Metadata that describes no constraint leaves the base as it is.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// `origin` is the form's `__origin__`, `metadata` its `__metadata__` tuple.
std::optional<ir::Node> read_annotated(PyObject* origin, PyObject* metadata, BuildContext& context);

}  // namespace tarnwick::frontend
