// `key_segment`: the path step for a dict key. A `str` key is its text, an
// `int` key its number (as decimal text past 64 bits), any other key the
// bounded rendering of it, so every key can be named in a path.
#pragma once

#include "errors/path.hpp"
#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::errors {

// Never fails; a fatal signal raised while rendering an unusual key is kept
// in `pending` unless it already holds one.
PathSegment key_segment(PyObject* key, py::Owned& pending);

}  // namespace tarnwick::errors
