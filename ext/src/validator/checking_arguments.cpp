// The argument binder of validate, validate_json and load.
#include "validator/checking_arguments.hpp"

#include "py/owned.hpp"

namespace tarnwick::validator {
namespace {

// Whether `type` is NumPy's boolean scalar type ("numpy.bool", formerly
// "numpy.bool_"), recognised by its module and name without importing NumPy.
// -1 with an error set if reading them failed.
int is_numpy_bool(PyTypeObject* type) {
  py::Owned module = py::Owned::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__"));
  if (!module) return -1;
  if (!PyUnicode_Check(module.get()) || PyUnicode_CompareWithASCIIString(module.get(), "numpy") != 0) return 0;
  py::Owned name = py::Owned::steal(PyType_GetName(type));
  if (!name) return -1;
  return PyUnicode_CompareWithASCIIString(name.get(), "bool") == 0 ||
         PyUnicode_CompareWithASCIIString(name.get(), "bool_") == 0;
}

// `fail_fast`: a bool, or a NumPy boolean scalar through its truth value.
int read_fail_fast(PyObject* argument, const char* method) {
  if (PyBool_Check(argument)) return argument == Py_True;
  const int numpy_bool = is_numpy_bool(Py_TYPE(argument));
  if (numpy_bool < 0) return -1;
  if (numpy_bool) return PyObject_IsTrue(argument);
  PyErr_Format(PyExc_TypeError, "%s() argument 'fail_fast' must be bool, not %.200s", method,
               Py_TYPE(argument)->tp_name);
  return -1;
}

}  // namespace

int bind_value_and_fail_fast(const char* method, const char* positional, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) {
  if (nargs != 1) {
    if (nargs == 0) PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s' (pos 1)", method, positional);
    else PyErr_Format(PyExc_TypeError, "%s() takes exactly 1 positional argument (%zd given)", method, nargs);
    return -1;
  }
  int fail_fast = 0;
  const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t i = 0; i < keywords; ++i) {
    PyObject* name = PyTuple_GET_ITEM(kwnames, i);
    if (PyUnicode_CompareWithASCIIString(name, "fail_fast") != 0) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", method, name);
      return -1;
    }
    fail_fast = read_fail_fast(args[nargs + i], method);
    if (fail_fast < 0) return -1;
  }
  return fail_fast;
}

}  // namespace tarnwick::validator
