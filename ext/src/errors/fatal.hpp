// Fatal signals: the exceptions a membership test never folds into "not a
// member" — anything that is not an `Exception`, and `MemoryError` and
// `RecursionError`. The first one met becomes the walk's pending error and
// is raised when the walk ends; every other exception from user code is
// discarded where it is met.
#pragma once

#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::errors {

// Whether the exception instance is a fatal signal.
bool is_fatal(PyObject* exception);

// Takes the exception currently set (an instance with its traceback
// attached), leaving none set; empty if none was set.
py::Owned take_exception();

// Folds the exception currently set: a fatal one is kept in `pending` unless
// `pending` already holds one (then it is dropped), an ordinary one is
// discarded. Leaves no exception set; returns whether it was fatal.
bool fold_exception(py::Owned& pending);

}  // namespace tarnwick::errors
