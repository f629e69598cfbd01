// `spec_text`: how a Python object is quoted inside a message — a bounded
// `reprlib` rendering for the builtin containers, plain `repr` otherwise, cut
// to 80 characters plus "...", and "<unrepresentable>" when `repr` raises.
// Rendering never fails, so a message can always be built.
#pragma once

#include <string>

#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::text {

// Both forms expect no exception set on entry and leave none set.
std::string spec_text(PyObject* spec);

// As above; when rendering is stopped by a fatal signal, that exception is
// kept in `pending` unless `pending` already holds one.
std::string spec_text(PyObject* spec, py::Owned& pending);

}  // namespace tarnwick::text
