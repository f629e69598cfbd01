// `Failures`: the carrier of a raised error's violations, kept in native form
// as the error's one hidden attribute until an attribute is asked for.
// Not constructible from Python and never changed after creation.
#pragma once

#include <vector>

#include "errors/violation.hpp"
#include "py/python.hpp"

namespace tarnwick::exception {

// A new Failures holding `violations` (moved in), or null with an exception set.
PyObject* make_failures(std::vector<errors::Violation>&& violations);

// The violations `object` carries if it is a Failures, else null.
const std::vector<errors::Violation>* carried_violations(PyObject* object);

}  // namespace tarnwick::exception
