// The one include of the C API for the extension, plus shims for the calls
// that newer interpreters add (so 3.11 and 3.12 build from the same source).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#if PY_VERSION_HEX < 0x030C0000
#include <structmember.h>
#define Py_T_PYSSIZET T_PYSSIZET
#define Py_READONLY READONLY
#endif

namespace tarnwick::py {

// `PyObject_GetOptionalAttr`: 1 with *result set, 0 when absent (no error),
// -1 with an error set.
inline int get_optional_attr(PyObject* object, PyObject* name, PyObject** result) {
#if PY_VERSION_HEX >= 0x030D0000
  return PyObject_GetOptionalAttr(object, name, result);
#else
  *result = PyObject_GetAttr(object, name);
  if (*result) return 1;
  if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
    PyErr_Clear();
    return 0;
  }
  return -1;
#endif
}

inline int get_optional_attr_string(PyObject* object, const char* name, PyObject** result) {
  PyObject* key = PyUnicode_InternFromString(name);
  if (!key) return -1;
  int found = get_optional_attr(object, key, result);
  Py_DECREF(key);
  return found;
}

}  // namespace tarnwick::py
