// `utf8_text`: a Python `str` as the UTF-8 text that violations and messages
// hold. Never fails: a text with lone surrogates is written with backslash
// escapes for them.
#pragma once

#include <string>

#include "py/python.hpp"

namespace tarnwick::errors {

// `text` must be a str (or subclass). Leaves no exception set.
std::string utf8_text(PyObject* text);

}  // namespace tarnwick::errors
