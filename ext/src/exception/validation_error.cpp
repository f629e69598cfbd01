// The ValidationError type and the errors a non-member raises.
#include "exception/validation_error.hpp"

#include <string>
#include <utility>

#include "errors/message.hpp"
#include "exception/failures.hpp"
#include "py/no_exceptions.hpp"
#include "py/once_cell.hpp"
#include "py/owned.hpp"

namespace tarnwick::exception {

namespace {

py::OnceCell<PyObject*> error_type;  // never released: it lives as long as the process

// A null base and dict make the type a direct subclass of `Exception`. If creation fails, its
// exception is replaced by a SystemError with a fixed text.
bool make_error_type(PyObject*& out) {
  out = PyErr_NewExceptionWithDoc("tarnwick.ValidationError", "Raised when a value is not a member of a schema's set.",
                                  nullptr, nullptr);
  if (out) return true;
  PyErr_SetString(PyExc_SystemError, "Failed to initialize new exception type.");
  return false;
}

PyObject* new_error(std::vector<errors::Violation>& violations) {
  PyObject* type = validation_error_type();
  if (!type) return nullptr;
  // An empty list gets the fallback violation, so the summary and the carrier always hold at least
  // one violation.
  if (violations.empty()) violations.push_back(errors::fallback_violation());
  // The summary is computed before the violations are moved into the carrier, because the move
  // leaves `violations` empty of use.
  std::string summary = errors::summary_text(violations);
  py::Owned text = py::Owned::steal(
      PyUnicode_DecodeUTF8(summary.data(), static_cast<Py_ssize_t>(summary.size()), "replace"));
  if (!text) return nullptr;
  // The summary is the error's single argument, so `str(err)` gives it without touching
  // `_failures`.
  py::Owned error = py::Owned::steal(PyObject_CallOneArg(type, text.get()));
  if (!error) return nullptr;
  py::Owned failures = py::Owned::steal(make_failures(std::move(violations)));
  // `_failures` is an ordinary instance attribute. The documented attributes are built from it
  // later by the class-level `__getattr__`.
  if (!failures || PyObject_SetAttrString(error.get(), "_failures", failures.get()) < 0) return nullptr;
  return error.release();
}

}  // namespace

PyObject* validation_error_type() {
  PyObject** type = error_type.get(make_error_type);
  return type ? *type : nullptr;
}

PyObject* raise_failures(std::vector<errors::Violation> violations) {
  // The lambda passes `violations` by reference, and `new_error` moves it into the carrier.
  return py::no_exceptions([&] { return new_error(violations); }, static_cast<PyObject*>(nullptr));
}

}  // namespace tarnwick::exception
