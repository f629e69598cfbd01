// Handing a walk's pending fatal exception back to the interpreter; deciding
// membership for relation queries.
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

bool decide_member(const ir::Node& node, PyObject* value, const ir::ConstantPool& pool,
                   const std::vector<ir::Node>& definitions) {
  WalkContext context(pool, definitions, nullptr, WalkMode::Decide, nullptr);
  return context.check(node, PyValue{value}) && !context.pending_error;
}

}  // namespace tarnwick::check
