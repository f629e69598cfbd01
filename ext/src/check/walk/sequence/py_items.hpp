// `PyItems`: the items of a list or tuple as the walk reads them — from the
// object's own storage, never through `__len__`, `__iter__` or `__getitem__`,
// which a subclass may override. A list's length is read once; the walk asks
// `unchanged()` before each item and after the last, so a list that grows or
// shrinks under the check is noticed and no position past its end is read.
#pragma once

#include <cstddef>
#include <optional>

#include "check/walk/py_value.hpp"
#include "py/owned.hpp"

namespace tarnwick::check {

class PyItems {
 public:
  // An item held by a strong reference while it is checked: checking it may
  // run user code that removes it from the list.
  class Item {
   public:
    explicit Item(PyObject* object) noexcept : held_(py::Owned::borrow(object)) {}
    PyValue value() const noexcept { return PyValue{held_.get()}; }

   private:
    py::Owned held_;
  };

  // The items of a list (a list sequence) or a tuple (a tuple sequence), or
  // nothing for any other value.
  static std::optional<PyItems> of(PyObject* object, bool is_tuple) noexcept {
    if (is_tuple ? !PyTuple_Check(object) : !PyList_Check(object)) return std::nullopt;
    return PyItems(object, !is_tuple);
  }

  size_t size() const noexcept { return length_; }
  bool unchanged() const noexcept { return !is_list_ || size_t(PyList_GET_SIZE(object_)) == length_; }
  // Requires `unchanged()`.
  Item item(size_t i) const noexcept { return Item(raw(i)); }

  // Whether every item has the scalar kind; no user code runs, so the
  // storage cannot change during the loop.
  bool all_have_kind(ir::NodeKind kind) const noexcept {
    for (size_t i = 0; i < length_; ++i)
      if (!PyValue{raw(i)}.has_kind(kind)) return false;
    return true;
  }

 private:
  PyItems(PyObject* object, bool is_list) noexcept
      : object_(object), is_list_(is_list),
        length_(size_t(is_list ? PyList_GET_SIZE(object) : PyTuple_GET_SIZE(object))) {}
  PyObject* raw(size_t i) const noexcept {
    return is_list_ ? PyList_GET_ITEM(object_, Py_ssize_t(i)) : PyTuple_GET_ITEM(object_, Py_ssize_t(i));
  }

  PyObject* object_;
  bool is_list_;
  size_t length_;
};

inline std::optional<PyItems> items_of(const PyValue& value, bool is_tuple) noexcept {
  return PyItems::of(value.object, is_tuple);
}

}  // namespace tarnwick::check
