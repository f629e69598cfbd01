// The texts a violation quotes from the schema: a constant's bounded
// rendering and a class's name. Rendering never fails; a fatal signal met on
// the way becomes the walk's pending error.
#pragma once

#include <string>

#include "check/walk/context.hpp"

namespace tarnwick::check {

// `spec_text` of the constant.
std::string constant_text(WalkContext& context, PyObject* constant);

// The class's `__name__` when it is a str, else `spec_text` of the class.
std::string class_text(WalkContext& context, PyObject* cls);

}  // namespace tarnwick::check
