// Paths as Python tuples.
#include "errors/path_tuple.hpp"

#include <type_traits>

#include "py/owned.hpp"
#include "py/tuple_of.hpp"

namespace tarnwick::errors {

namespace {

PyObject* segment_object(const PathSegment& segment) {
  return std::visit(
      [](const auto& s) -> PyObject* {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, KeySegment>) {
          std::string_view text = s.text();
          // "replace" turns any invalid UTF-8 in a key's text into U+FFFD instead of failing the
          // whole tuple.
          return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
        } else if constexpr (std::is_same_v<S, IntKeySegment>) {
          return PyLong_FromLongLong(s.value);
        } else if constexpr (std::is_same_v<S, BigIntKeySegment>) {
          // A big int key holds the digits `int.__str__` gave in `key_segment`, so parsing them in
          // base 10 gives back the same value.
          return PyLong_FromString(s.decimal.c_str(), nullptr, 10);
        } else {
          // The remaining alternative is a position, written from its unsigned `index`.
          return PyLong_FromUnsignedLongLong(s.index);
        }
      },
      segment);
}

}  // namespace

PyObject* path_tuple(const Path& path) {
  // Each segment becomes one item in path order. `segment_object` returns a new reference, or null
  // with an exception set.
  return py::tuple_of(std::span<const PathSegment>(path), segment_object);
}

}  // namespace tarnwick::errors
