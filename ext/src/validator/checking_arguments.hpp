// Binding the arguments of the raising checking methods: one positional-only
// value and the keyword-only `fail_fast`, which must be a bool (or NumPy's
// boolean scalar, read through its truth value), with the interpreter's
// customary wording for every binding error.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// Binds (<positional>, /, *, fail_fast=False) for `method`; returns
// fail_fast (0 or 1), or -1 with a TypeError set.
int bind_value_and_fail_fast(const char* method, const char* positional, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames);

}  // namespace tarnwick::validator
