// The once-loaded `numbers.Number` and the isinstance test against it.
#include "frontend/annotated/number_check.hpp"

#include "py/once_cell.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

py::OnceCell<PyObject*> number_class;  // kept for the life of the process

bool load(PyObject*& out) {
  py::Owned module = py::Owned::steal(PyImport_ImportModule("numbers"));
  if (!module) return false;
  out = PyObject_GetAttrString(module.get(), "Number");
  return out != nullptr;
}

}  // namespace

int is_number(PyObject* value) {
  if (PyLong_CheckExact(value) || PyFloat_CheckExact(value) || PyBool_Check(value)) return 1;
  PyObject** number = number_class.get(load);
  if (!number) return -1;
  return PyObject_IsInstance(value, *number);
}

}  // namespace tarnwick::frontend
