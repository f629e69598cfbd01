// The once-loaded `dataclasses.is_dataclass` and its call.
#include "frontend/classes/dataclass_probe.hpp"

#include "py/once_cell.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

py::OnceCell<PyObject*> probe;  // kept for the life of the process

bool load(PyObject*& out) {
  py::Owned module = py::Owned::steal(PyImport_ImportModule("dataclasses"));
  if (!module) return false;
  out = PyObject_GetAttrString(module.get(), "is_dataclass");
  return out != nullptr;
}

}  // namespace

int is_dataclass(PyObject* cls) {
  PyObject** function = probe.get(load);
  if (!function) return -1;
  py::Owned answer = py::Owned::steal(PyObject_CallOneArg(*function, cls));
  if (!answer) return -1;
  return PyObject_IsTrue(answer.get());
}

}  // namespace tarnwick::frontend
