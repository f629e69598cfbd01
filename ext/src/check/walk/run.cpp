// Handing a walk's pending fatal exception back to the interpreter.
#include "check/walk/run.hpp"

namespace tarnwick::check {

void restore_exception(py::Owned exception) {
#if PY_VERSION_HEX >= 0x030C0000
  PyErr_SetRaisedException(exception.release());
#else
  PyObject* value = exception.release();
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(value));
  Py_INCREF(type);
  PyErr_Restore(type, value, PyException_GetTraceback(value));
#endif
}

}  // namespace tarnwick::check
