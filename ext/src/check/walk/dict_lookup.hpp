// Reading a dict's own storage: a lookup by key and a visit of its entries,
// each result held by a strong reference, since checking it may run user
// code that changes the dict. Neither calls an overridden `__getitem__` or
// `__iter__`; a lookup does run the `__eq__` of stored keys whose hash
// matches.
#pragma once

#include "py/owned.hpp"

namespace tarnwick::check {

// 1 with `found` set, 0 when absent, -1 with an exception set.
inline int dict_lookup(PyObject* dict, PyObject* key, py::Owned& found) {
#if PY_VERSION_HEX >= 0x030D0000
  PyObject* item = nullptr;
  int result = PyDict_GetItemRef(dict, key, &item);
  found = py::Owned::steal(item);
  return result;
#else
  PyObject* item = PyDict_GetItemWithError(dict, key);
  if (!item) return PyErr_Occurred() ? -1 : 0;
  found = py::Owned::borrow(item);
  return 1;
#endif
}

// Calls `visit(key, value) -> bool` for each entry in the dict's order until
// it answers false or the dict's size differs from `size`; returns whether
// every entry was visited with the size unchanged.
template <typename Visit>
bool visit_entries(PyObject* dict, Py_ssize_t size, Visit&& visit) {
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  while (PyDict_Next(dict, &position, &key, &value)) {
    py::Owned held_key = py::Owned::borrow(key);
    py::Owned held_value = py::Owned::borrow(value);
    if (!visit(held_key.get(), held_value.get())) return false;
    if (PyDict_GET_SIZE(dict) != size) return false;
  }
  return PyDict_GET_SIZE(dict) == size;
}

}  // namespace tarnwick::check
