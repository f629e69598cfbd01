// `Owned`: an owning strong reference to a Python object (RAII over
// Py_XDECREF), so every early return releases what it holds.
#pragma once

#include <utility>

#include "py/python.hpp"

namespace tarnwick::py {

class Owned {
 public:
  Owned() noexcept = default;
  // Takes over a new reference (may be null, as C API calls return on error).
  static Owned steal(PyObject* object) noexcept { Owned o; o.ptr_ = object; return o; }
  // Adds a reference to a borrowed one.
  static Owned borrow(PyObject* object) noexcept { Py_XINCREF(object); return steal(object); }

  Owned(const Owned& other) noexcept : ptr_(other.ptr_) { Py_XINCREF(ptr_); }
  Owned(Owned&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  Owned& operator=(Owned other) noexcept { std::swap(ptr_, other.ptr_); return *this; }
  ~Owned() { Py_XDECREF(ptr_); }

  PyObject* get() const noexcept { return ptr_; }
  explicit operator bool() const noexcept { return ptr_ != nullptr; }
  // Hands the reference to the caller (for returning to the interpreter).
  PyObject* release() noexcept { return std::exchange(ptr_, nullptr); }

 private:
  PyObject* ptr_ = nullptr;
};

}  // namespace tarnwick::py
