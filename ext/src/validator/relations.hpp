// The relation methods: `is_empty`, `is_subtype_of`, `relation_to` and
// `is_equivalent`.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// The four methods, in that order (sentinel-ended).
PyMethodDef* relation_methods();

}  // namespace tarnwick::validator
