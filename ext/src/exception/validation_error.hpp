// `ValidationError`: the exception a non-member raises. A raised instance
// carries its violations as one hidden attribute (`_failures`); the six
// documented attributes are built on first access by a class-level
// `__getattr__` and cached in the instance, and a class-level `__reduce__`
// turns the error into plain data before it is pickled or copied. Both hooks
// are plain Python functions compiled at import from an embedded source and
// forwarding to the builtins here.
#pragma once

#include <vector>

#include "errors/violation.hpp"
#include "py/python.hpp"

namespace tarnwick::exception {

// The exception type, created once per process: a borrowed reference, or
// null with an exception set.
PyObject* validation_error_type();

// Compiles the hook source, registers its module as "tarnwick._error_hooks"
// and sets `__getattr__` and `__reduce__` on the type. 0, or -1 with an
// exception set.
int install_error_hooks(PyObject* validation_error_type);

// The error to raise for a non-member: summary text as its one argument and
// the violations (moved in; none means the fallback violation) as its
// failures. A new reference, or null with an exception set.
PyObject* raise_failures(std::vector<errors::Violation> violations);

}  // namespace tarnwick::exception
