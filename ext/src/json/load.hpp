// `load_python`: what the raising JSON entry points (`validate_json`,
// `load`) do before checking: read the argument as document bytes and parse
// them into Python objects, turning a refused argument into TypeError and an
// undecodable or invalid document into the "json_invalid" ValidationError.
#pragma once

#include "py/python.hpp"

namespace tarnwick::json {

// The Python object a raising JSON entry point parses from its `data`
// argument: a new reference, or null with TypeError for an argument that is
// neither str nor bytes, ValidationError ("json_invalid") for an undecodable
// or invalid document, or the interpreter's own failure.
PyObject* load_python(PyObject* data);

}  // namespace tarnwick::json
