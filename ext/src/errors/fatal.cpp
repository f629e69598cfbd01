// Classifying and taking exceptions raised by user code.
#include "errors/fatal.hpp"

namespace tarnwick::errors {

// Anything not derived from `Exception` is fatal, such as `KeyboardInterrupt` or `SystemExit`.
// Among `Exception` subclasses, only `MemoryError` and `RecursionError` are fatal.
bool is_fatal(PyObject* exception) {
  return !PyErr_GivenExceptionMatches(exception, PyExc_Exception) ||
         PyErr_GivenExceptionMatches(exception, PyExc_MemoryError) ||
         PyErr_GivenExceptionMatches(exception, PyExc_RecursionError);
}

py::Owned take_exception() {
#if PY_VERSION_HEX >= 0x030C0000
  return py::Owned::steal(PyErr_GetRaisedException());
#else
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (!type) return {};
  // A fetched value may be unnormalised, such as a bare type or raw arguments. Normalising makes
  // it an instance, so the traceback can be attached and `is_fatal` receives an instance.
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value && traceback) PyException_SetTraceback(value, traceback);
  // Only the value leaves this function. The type and traceback references are released here, and
  // the traceback is already attached to the value.
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  return py::Owned::steal(value);
#endif
}

bool fold_exception(py::Owned& pending) {
  py::Owned exception = take_exception();
  if (!exception || !is_fatal(exception.get())) return false;
  // The first fatal exception wins. A later one is dropped, but the return value still reports it
  // as fatal.
  if (!pending) pending = std::move(exception);
  return true;
}

}  // namespace tarnwick::errors
