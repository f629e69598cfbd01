// `is_number`: whether a value is an instance of `numbers.Number`, the test
// the frontend uses to tell a numeric bound or divisor from any other value
// (so a `Decimal` or `Fraction` counts, a `str` does not). The class is
// loaded once per process.
#pragma once

#include "py/python.hpp"

namespace tarnwick::frontend {

// 1 or 0; -1 with the exception set.
int is_number(PyObject* value);

}  // namespace tarnwick::frontend
