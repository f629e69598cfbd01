// `to_python`: the Python object a node of the native JSON tree denotes —
// None, bool, int (of any size), float, str, and for arrays and objects a
// list or dict of their items' objects (the later pair of a repeated key
// wins). Built on demand: for the leaves a check must hand to the
// interpreter (a literal comparison, an isinstance, a constraint, an
// attribute read), and for the whole document once `load` has decided it is
// a member.
#pragma once

#include "json/value.hpp"
#include "py/python.hpp"

namespace tarnwick::json {

// A new reference, or null with an exception set (memory only: the tree was
// checked against the interpreter's integer digit limit when it was parsed).
PyObject* to_python(const JsonValue& node);

}  // namespace tarnwick::json
