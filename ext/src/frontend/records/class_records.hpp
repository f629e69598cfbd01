// Dataclasses and named tuples: classes whose instances carry named parts.
// Both keep the class as an isinstance atom and meet it with a shape: a
// dataclass with an object node over its fields read as attributes (every
// field required), a named tuple with a fixed-length tuple of its fields.
// Neither is tied into a recursive definition: a class that names itself in
// its fields descends until the depth guard refuses it.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

std::optional<ir::Node> read_dataclass(PyObject* cls, BuildContext& context);
std::optional<ir::Node> read_named_tuple(PyObject* cls, BuildContext& context);

}  // namespace tarnwick::frontend
