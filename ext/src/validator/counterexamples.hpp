// The witness methods: `counterexample`, `counterexample_json` and `example`.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// The three methods (sentinel-ended).
PyMethodDef* counterexample_methods();

}  // namespace tarnwick::validator
