// Python text to UTF-8, with a fallback for lone surrogates.
#include "errors/utf8.hpp"

#include "errors/text.hpp"
#include "py/owned.hpp"

namespace tarnwick::errors {

std::string utf8_text(PyObject* text) {
  Py_ssize_t size = 0;
  if (const char* data = PyUnicode_AsUTF8AndSize(text, &size)) return std::string(data, size);
  PyErr_Clear();
  py::Owned escaped = py::Owned::steal(PyUnicode_AsEncodedString(text, "utf-8", "backslashreplace"));
  if (!escaped) {
    PyErr_Clear();
    return std::string(kUnrepresentable);
  }
  return std::string(PyBytes_AS_STRING(escaped.get()), PyBytes_GET_SIZE(escaped.get()));
}

}  // namespace tarnwick::errors
