// Paths as Python tuples.
#include "errors/path_tuple.hpp"

#include <type_traits>

#include "py/owned.hpp"

namespace tarnwick::errors {

namespace {

PyObject* segment_object(const PathSegment& segment) {
  return std::visit(
      [](const auto& s) -> PyObject* {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, KeySegment>) {
          return PyUnicode_DecodeUTF8(s.text.data(), static_cast<Py_ssize_t>(s.text.size()), "replace");
        } else if constexpr (std::is_same_v<S, IntKeySegment>) {
          return PyLong_FromLongLong(s.value);
        } else if constexpr (std::is_same_v<S, BigIntKeySegment>) {
          return PyLong_FromString(s.decimal.c_str(), nullptr, 10);
        } else {
          return PyLong_FromUnsignedLongLong(s.index);
        }
      },
      segment);
}

}  // namespace

PyObject* path_tuple(const Path& path) {
  py::Owned tuple = py::Owned::steal(PyTuple_New(static_cast<Py_ssize_t>(path.size())));
  if (!tuple) return nullptr;
  for (size_t i = 0; i < path.size(); ++i) {
    PyObject* item = segment_object(path[i]);
    if (!item) return nullptr;
    PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), item);
  }
  return tuple.release();
}

}  // namespace tarnwick::errors
