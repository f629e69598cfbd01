// The error explainer: an optional callable a validator carries that words
// the error of a non-member in the terms of the document the schema was read
// from. The JSON Schema reader attaches one, so that an error names the
// keyword that failed and JSON pointers into the document and the schema;
// every other validator has none and raises the walk's error unchanged.
//
// A validator with an explainer decides membership first (no error is
// built for a member) and hands a non-member to the explainer instead of
// explaining it with the walk, so membership checks never look at it and
// the walk's explanation is not made only to be replaced.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// Whether the validator's non-members are worded by an explainer.
bool has_explainer(PyObject* validator);

// Sets the error the explainer words for the non-member `object` (or the
// explainer's own exception, or a TypeError for an answer that is not an
// exception) and returns -1.
int raise_explained(PyObject* validator, PyObject* object, bool fail_fast);

// The private method `_explained_by` (sentinel-ended table).
PyMethodDef* error_explainer_methods();

}  // namespace tarnwick::validator
