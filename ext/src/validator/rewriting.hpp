// The rewriting methods: `open`, `close` and the deprecated `simplify`.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// The three methods, in that order (sentinel-ended).
PyMethodDef* rewriting_methods();

}  // namespace tarnwick::validator
