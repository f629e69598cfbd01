// `is_dataclass`: the interpreter's own `dataclasses.is_dataclass`, loaded
// once per process on first use, so a class counts as a dataclass exactly
// when the standard library says it is one.
#pragma once

#include "py/python.hpp"

namespace tarnwick::frontend {

// 1 if `cls` is a dataclass, 0 if not, -1 with the exception set.
int is_dataclass(PyObject* cls);

}  // namespace tarnwick::frontend
