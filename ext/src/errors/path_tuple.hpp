// `path_tuple`: a violation's path as the tuple `ValidationError.path` shows —
// keys as `str`, int keys and positions as `int`.
#pragma once

#include "errors/path.hpp"
#include "py/python.hpp"

namespace tarnwick::errors {

// A new tuple, or null with an exception set.
PyObject* path_tuple(const Path& path);

}  // namespace tarnwick::errors
