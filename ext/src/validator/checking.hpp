// The checking entry points for Python values: `validate`, `is_valid`,
// `ensure` and `in`. Each makes sure the validator's precompute exists, runs
// the walk on the root in its mode and turns the outcome into a return value
// or an exception. The two internal entries below are also what other entry
// points (the JSON ones) call once they hold a Python object.
#pragma once

#include "py/python.hpp"

namespace tarnwick::validator {

// `object in validator`: 1 a member, 0 not, -1 with a fatal exception set.
int is_member(PyObject* validator, PyObject* object);

// 0 when `object` is a member; otherwise -1 with the ValidationError (or a
// fatal exception met during the check) set.
int validate_object(PyObject* validator, PyObject* object, bool fail_fast);

// The methods validate, is_valid and ensure, in that order (sentinel-ended).
PyMethodDef* checking_methods();

// The sq_contains slot.
int validator_contains(PyObject* self, PyObject* value);

}  // namespace tarnwick::validator
