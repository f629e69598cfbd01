// Reading a dict's own storage: a lookup by key and a visit of its entries,
// each result held by a strong reference, since checking it may run user
// code that changes the dict (and, on a free-threaded interpreter, another
// thread may change it at any time). Neither calls an overridden
// `__getitem__` or `__iter__`; a lookup does run the `__eq__` of stored keys
// whose hash matches.
#pragma once

#include "py/owned.hpp"
#include "py/shared_containers.hpp"

namespace tarnwick::check {

// 1 with `found` set, 0 when absent, -1 with an exception set.
inline int dict_lookup(PyObject* dict, PyObject* key, py::Owned& found) {
  return py::dict_get_ref(dict, key, found);
}

// Calls `visit(key, value) -> bool` for each entry in the dict's order until
// it answers false or the dict's size differs from `size`; returns whether
// every entry was visited with the size unchanged.
template <typename Visit>
bool visit_entries(PyObject* dict, Py_ssize_t size, Visit&& visit) {
  Py_ssize_t position = 0;
  py::Owned key;
  py::Owned value;
  while (py::dict_next_ref(dict, position, key, value)) {
    if (!visit(key.get(), value.get())) return false;
    if (PyDict_GET_SIZE(dict) != size) return false;
  }
  return PyDict_GET_SIZE(dict) == size;
}

}  // namespace tarnwick::check
