// `PythonObject`: the Python object a checked value denotes, for the checks
// that must ask the interpreter (literal equality, isinstance, constraints,
// attribute reads). A Python value lends its own object; a value of another
// kind (a parsed JSON node) builds one and owns it for as long as it is used.
#pragma once

#include <utility>

#include "py/owned.hpp"

namespace tarnwick::check {

class PythonObject {
 public:
  static PythonObject borrowed(PyObject* object) noexcept { return PythonObject(object, {}); }
  // Null when it could not be made (the maker's exception is left set).
  static PythonObject owned(py::Owned object) noexcept {
    PyObject* raw = object.get();
    return PythonObject(raw, std::move(object));
  }
  PyObject* get() const noexcept { return object_; }

 private:
  PythonObject(PyObject* object, py::Owned keep) noexcept : object_(object), keep_(std::move(keep)) {}
  PyObject* object_;
  py::Owned keep_;
};

}  // namespace tarnwick::check
