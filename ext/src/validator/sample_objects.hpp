// Turning a core `Sample` (the neutral value a witness search builds) into the
// Python object it denotes, and asking whether one is a JSON value.
#pragma once

#include "descr/witness/sample.hpp"
#include "ir/constant_pool.hpp"
#include "py/owned.hpp"

namespace tarnwick::validator {

// A new object; a pooled constant is the pool's own object. Null with an
// error set when the object cannot be made (an unhashable set element or
// dict key, a str sample that is not UTF-8, a class member of a class that
// is no enumeration). `choice` picks among the members a ClassMember sample
// stands for (the first one, and every one nested inside a container).
py::Owned object_of(const descr::Sample& sample, const ir::ConstantPool& pool, Py_ssize_t choice = 0);

// How many objects a top-level sample stands for: the member count of an
// enumeration class for a ClassMember sample (at most `cap`), else 1.
Py_ssize_t choices_of(const descr::Sample& sample, const ir::ConstantPool& pool, Py_ssize_t cap);

// Whether `object` is a JSON value: None, bool, int, a finite float, str, a
// list of JSON values, a dict with str keys and JSON values (exact types).
bool is_json_value(PyObject* object, int depth = 0);

}  // namespace tarnwick::validator
