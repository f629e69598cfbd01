// The checking entry points for JSON documents: `validate_json`, `load` and
// `is_valid_json`.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// The methods validate_json, load and is_valid_json, in that order
// (sentinel-ended).
PyMethodDef* json_checking_methods();

}  // namespace tarnwick::validator
