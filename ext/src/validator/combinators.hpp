// The module's combinator functions: union, intersection, complement and
// recursive. Each builds its arguments into one new schema, applies one
// normal-form constructor or ties one fixpoint, and seals the result.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// Method definitions, in publication order, terminated by a null entry.
PyMethodDef* combinator_methods();

}  // namespace tarnwick::validator
