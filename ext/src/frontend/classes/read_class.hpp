// `read_class`: the node a class denotes. The builtin scalars and bare
// containers have nodes of their own (recognised by identity, so subclasses
// are ordinary classes); `object` is the unmarked anything node; TypedDicts,
// dataclasses and named tuples are record forms; every other class —
// enums and runtime-checkable protocols included — is an isinstance atom.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// Whether `cls` is a builtin scalar or bare container class, which have
// nodes of their own.
bool is_builtin_class(PyObject* cls);

// `cls` must be a class (PyType_Check). std::nullopt with an exception set.
std::optional<ir::Node> read_class(PyObject* cls, BuildContext& context);

}  // namespace tarnwick::frontend
