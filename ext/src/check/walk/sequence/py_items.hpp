// `PyItems`: the items of a list or tuple as the walk reads them — from the
// object's own storage, never through `__len__`, `__iter__` or `__getitem__`,
// which a subclass may override. A list's length is read once; each item is
// read only while the length is still that one, and the walk asks
// `unchanged()` after the last, so a list that grows or shrinks under the
// check is noticed and no position past its end is read. A list's storage is
// read under its lock (a no-op unless the interpreter is free-threaded), since
// another thread may change the list between any two instructions.
#pragma once

#include <cstddef>
#include <optional>

#include "check/walk/py_value.hpp"
#include "py/owned.hpp"
#include "py/shared_containers.hpp"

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
  // The item at `i` (below `size()`), or nothing once the list's length has
  // changed.
  std::optional<Item> item(size_t i) const noexcept {
    if (!is_list_) return Item(PyTuple_GET_ITEM(object_, Py_ssize_t(i)));
    return py::with_object_lock(object_, [&]() -> std::optional<Item> {
      if (!unchanged()) return std::nullopt;
      return Item(PyList_GET_ITEM(object_, Py_ssize_t(i)));
    });
  }

  // Whether every item has the scalar kind. No user code runs, and the list
  // is locked, so the storage cannot change during the loop; the items are
  // those of the list as it is now, which a homogeneous list of any length
  // may be.
  bool all_have_kind(ir::NodeKind kind) const noexcept {
    if (!is_list_) return all_stored_have_kind(reinterpret_cast<PyTupleObject*>(object_)->ob_item, length_, kind);
    return py::with_object_lock(object_, [&] {
      PyListObject* list = reinterpret_cast<PyListObject*>(object_);
      return all_stored_have_kind(list->ob_item, size_t(PyList_GET_SIZE(object_)), kind);
    });
  }

 private:
  PyItems(PyObject* object, bool is_list) noexcept
      : object_(object), is_list_(is_list),
        length_(size_t(is_list ? PyList_GET_SIZE(object) : PyTuple_GET_SIZE(object))) {}

  // One loop per kind, so the test on each item is a flag or type compare
  // with no switch around it.
  static bool all_stored_have_kind(PyObject* const* stored, size_t count, ir::NodeKind kind) noexcept {
    const auto all = [&](auto test) {
      for (size_t i = 0; i < count; ++i)
        if (!test(stored[i])) return false;
      return true;
    };
    switch (kind) {
      case ir::NodeKind::Str: return all([](PyObject* item) { return PyUnicode_Check(item) != 0; });
      case ir::NodeKind::Int: return all([](PyObject* item) { return PyLong_Check(item) != 0; });
      case ir::NodeKind::Float: return all([](PyObject* item) { return PyFloat_Check(item) != 0; });
      default: return all([kind](PyObject* item) { return PyValue{item}.has_kind(kind); });
    }
  }

  PyObject* object_;
  bool is_list_;
  size_t length_;
};

inline std::optional<PyItems> items_of(const PyValue& value, bool is_tuple) noexcept {
  return PyItems::of(value.object, is_tuple);
}

}  // namespace tarnwick::check
