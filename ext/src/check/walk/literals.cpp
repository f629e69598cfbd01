// Literal equality and instance tests.
#include "check/walk/literals.hpp"

namespace tarnwick::check {

// Differing exact types fail at once, so a subclass instance never equals the constant. The
// identity shortcut covers only types whose equality cannot run user code. Otherwise the result of
// `==` is read by its truth, and any exception is folded and counts as a non-member.
bool literal_equals(WalkContext& context, PyObject* object, PyObject* constant) {
  if (Py_TYPE(object) != Py_TYPE(constant)) return false;
  // These types compare equal to themselves; no user code can differ.
  if (object == constant && (PyLong_CheckExact(object) || PyUnicode_CheckExact(object) ||
                             PyBytes_CheckExact(object) || PyBool_Check(object) || object == Py_None))
    return true;
  py::Owned result = py::Owned::steal(PyObject_RichCompare(object, constant, Py_EQ));
  if (!result) {
    context.fold_exception();
    return false;
  }
  if (result.get() == Py_True) return true;
  if (result.get() == Py_False) return false;
  int truth = PyObject_IsTrue(result.get());
  if (truth < 0) {
    context.fold_exception();
    return false;
  }
  return truth == 1;
}

bool is_instance(WalkContext& context, PyObject* object, PyObject* cls) {
  int found = PyObject_IsInstance(object, cls);
  // PyObject_IsInstance returns -1 on error, which is folded into the context and treated as not
  // an instance.
  if (found < 0) {
    context.fold_exception();
    return false;
  }
  return found == 1;
}

}  // namespace tarnwick::check
