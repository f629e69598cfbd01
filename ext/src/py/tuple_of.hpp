// `tuple_of`: a new tuple holding `make_item(x)` (a new reference, or null
// with an error set) for each item, in order; null with the error set as soon
// as one item fails.
#pragma once

#include <span>

#include "py/owned.hpp"

namespace tarnwick::py {

template <typename T, typename MakeItem>
PyObject* tuple_of(std::span<const T> items, MakeItem&& make_item) {
  Owned tuple = Owned::steal(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
  if (!tuple) return nullptr;
  for (size_t i = 0; i < items.size(); ++i) {
    PyObject* item = make_item(items[i]);
    if (!item) return nullptr;
    PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), item);
  }
  return tuple.release();
}

}  // namespace tarnwick::py
