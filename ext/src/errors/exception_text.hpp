// `exception_text`: how an exception raised by a predicate is named in the
// "predicate_error" expectation — "QualifiedName: str(exc)", bounded like
// every rendered text.
#pragma once

#include <string>

#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::errors {

// `exception` is an exception instance. Never fails: a `str()` that raises
// gives "QualifiedName: <exception str() failed>"; a fatal signal raised on
// the way is kept in `pending` unless it already holds one.
std::string exception_text(PyObject* exception, py::Owned& pending);

}  // namespace tarnwick::errors
