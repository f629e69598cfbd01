// `class_annotations`: the annotations of a class and its bases, as
// `typing.get_type_hints(cls, include_extras=True)` gives them. That call
// evaluates every annotation and is costly, so the merge is done directly —
// base classes first, a later class's annotation replacing an earlier one's
// in the position of its first appearance — whenever nothing needs
// evaluating. Anything that would (a string annotation, a forward reference
// or a string inside a builtin generic, an unpacked alias, a Callable alias
// whose arguments evaluation rebuilds, nesting past 64 levels, an error while
// reading) hands the whole question to `typing.get_type_hints`.
#pragma once

#include "py/python.hpp"

namespace tarnwick::frontend {

// A new reference to the annotations (normally a dict), or null with the
// exception set.
PyObject* class_annotations(PyObject* cls);

}  // namespace tarnwick::frontend
