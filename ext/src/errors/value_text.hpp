// `value_text`: what a violation says was found — the bounded rendering of the
// checked value. A fatal signal raised while rendering is handed to the walk
// through its pending-error slot; the text is then "<unrepresentable>".
#pragma once

#include <string>

#include "text/spec_text.hpp"
#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::errors {

inline std::string value_text(PyObject* value, py::Owned& pending) {
  return text::spec_text(value, pending);
}

}  // namespace tarnwick::errors
