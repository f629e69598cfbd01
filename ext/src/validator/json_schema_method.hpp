// The `json_schema` method of `Validator`: the schema's JSON documents as a
// JSON Schema (draft 2020-12) document.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// The method json_schema (sentinel-ended).
PyMethodDef* json_schema_methods();

}  // namespace tarnwick::validator
