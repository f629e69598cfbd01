// Raising the frontend's refusals, with the quoted spec rendered by
// `spec_text` and any fatal signal met while rendering it kept.
#include "frontend/refusal.hpp"

#include <string>
#include <utility>

#include "text/spec_text.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

// Raises `exception` (an instance) again as the current exception.
void restore(py::Owned exception) {
#if PY_VERSION_HEX >= 0x030C0000
  // On 3.12 and later, `PyErr_SetRaisedException` takes over the instance's reference.
  PyErr_SetRaisedException(exception.release());
#else
  // Older interpreters take type, value and traceback separately and take over a reference to
  // each. The type gets its own reference here, and `PyException_GetTraceback` returns a new
  // reference or null.
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(exception.get()));
  Py_INCREF(type);
  PyObject* traceback = PyException_GetTraceback(exception.get());
  PyErr_Restore(type, exception.release(), traceback);
#endif
}

}  // namespace

std::nullopt_t raise_message(PyObject* exception_type, std::string_view message) {
  // "replace" turns malformed UTF-8 in the message into replacement characters instead of failing.
  // If decoding fails anyway, its error stays set and nullopt is still returned.
  PyObject* text = PyUnicode_DecodeUTF8(message.data(), Py_ssize_t(message.size()), "replace");
  if (text) {
    PyErr_SetObject(exception_type, text);
    Py_DECREF(text);
  }
  return std::nullopt;
}

std::nullopt_t refuse(std::string_view message) {
  return raise_message(PyExc_NotImplementedError, message);
}

std::nullopt_t refuse_quoting(std::string_view before, PyObject* quoted, std::string_view after) {
  return raise_quoting(PyExc_NotImplementedError, before, quoted, after);
}

std::nullopt_t raise_quoting(PyObject* exception_type, std::string_view before, PyObject* quoted,
                             std::string_view after) {
  py::Owned pending;
  // `spec_text` puts any fatal exception it meets while quoting into `pending`. That exception is
  // raised in place of the refusal, and the message is discarded.
  std::string quote = text::spec_text(quoted, pending);
  if (pending) {
    restore(std::move(pending));
    return std::nullopt;
  }
  std::string message(before);
  message += quote;
  message += after;
  return raise_message(exception_type, message);
}

std::nullopt_t refuse_quoting(PyObject* quoted, std::string_view text) {
  return refuse_quoting({}, quoted, text);
}

}  // namespace tarnwick::frontend
