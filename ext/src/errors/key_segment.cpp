// Dict keys as path segments.
#include "errors/key_segment.hpp"

#include "text/spec_text.hpp"
#include "errors/fatal.hpp"
#include "errors/utf8.hpp"

namespace tarnwick::errors {

namespace {

// The int's own decimal digits: `int.__str__` of the value, never a
// subclass's override, so that the path can read the number back.
py::Owned decimal_digits(PyObject* key) { return py::Owned::steal(PyNumber_ToBase(key, 10)); }

}  // namespace

PathSegment key_segment(PyObject* key, py::Owned& pending) {
  if (PyUnicode_Check(key)) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(key, &size);
    if (!data) {
      PyErr_Clear();  // a lone surrogate: the key is named by the empty text
      return KeySegment{};
    }
    return KeySegment{std::string_view(data, size)};
  }
  if (PyLong_Check(key)) {
    int overflow = 0;
    long long number = PyLong_AsLongLongAndOverflow(key, &overflow);
    if (overflow == 0 && !(number == -1 && PyErr_Occurred())) return IntKeySegment{number};
    PyErr_Clear();
    if (py::Owned digits = decimal_digits(key)) return BigIntKeySegment{utf8_text(digits.get())};
    // Too many digits to convert under the interpreter's limit: named like
    // any other key.
    fold_exception(pending);
  }
  return KeySegment{text::spec_text(key, pending)};
}

}  // namespace tarnwick::errors
