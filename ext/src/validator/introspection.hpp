// The private introspection methods of `Validator` (`_term`, `_subschema`,
// `_text_automaton`): read-only views of the sealed term for the hypothesis
// strategies of `tarnwick.strategies`, which build members from it.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// The three methods (sentinel-ended).
PyMethodDef* introspection_methods();

}  // namespace tarnwick::validator
