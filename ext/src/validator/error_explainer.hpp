// The error explainer: an optional callable a validator carries that words
// the error of a non-member in the terms of the document the schema was read
// from. The JSON Schema reader attaches one, so that an error names the
// keyword that failed and JSON pointers into the document and the schema;
// every other validator has none and raises the walk's error unchanged.
//
// It is consulted only once a check has failed and the walk's error is made,
// so membership checks and successful validations never look at it.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// The error to raise for `object`, given the walk's `error`: the explainer's
// answer, or `error` itself when the validator has none. A new reference, or
// null with the explainer's exception (or a TypeError for an answer that is
// not an exception) set.
PyObject* explained_error(PyObject* validator, PyObject* error, PyObject* object, bool fail_fast);

// The private method `_explained_by` (sentinel-ended table).
PyMethodDef* error_explainer_methods();

}  // namespace tarnwick::validator
