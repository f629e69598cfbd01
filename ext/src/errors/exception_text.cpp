// Exception texts for "predicate_error".
#include "errors/exception_text.hpp"

#include "errors/fatal.hpp"
#include "errors/text.hpp"
#include "errors/utf8.hpp"

namespace tarnwick::errors {

namespace {

// Answers the unrepresentable marker when the qualified name is missing or not a str. Only a
// failed lookup leaves an exception set, and it is folded so that a fatal one reaches `pending`.
std::string qualified_name(PyTypeObject* type, py::Owned& pending) {
  py::Owned name = py::Owned::steal(PyType_GetQualName(type));
  if (name && PyUnicode_Check(name.get())) return utf8_text(name.get());
  if (!name) fold_exception(pending);
  return std::string(kUnrepresentable);
}

}  // namespace

// The type name is written first, so it survives a failing `str()`. `cut_text` bounds the joined
// text once, not each part.
std::string exception_text(PyObject* exception, py::Owned& pending) {
  std::string text = qualified_name(Py_TYPE(exception), pending);
  text += ": ";
  py::Owned message = py::Owned::steal(PyObject_Str(exception));
  if (message) {
    text += utf8_text(message.get());
  } else {
    fold_exception(pending);
    text += "<exception str() failed>";
  }
  return cut_text(text);
}

}  // namespace tarnwick::errors
