// validate, is_valid, ensure and `in`.
#include "validator/checking.hpp"

#include "check/walk/run.hpp"
#include "exception/validation_error.hpp"
#include "py/no_exceptions.hpp"
#include "validator/validator.hpp"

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
  int numpy_bool = is_numpy_bool(Py_TYPE(argument));
  if (numpy_bool < 0) return -1;
  if (numpy_bool) return PyObject_IsTrue(argument);
  PyErr_Format(PyExc_TypeError, "%s() argument 'fail_fast' must be bool, not %.200s", method,
               Py_TYPE(argument)->tp_name);
  return -1;
}

// Binds (obj, /, *, fail_fast=False); returns fail_fast, or -1 with a TypeError.
int bind_validate(const char* method, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  if (nargs != 1) {
    if (nargs == 0) PyErr_Format(PyExc_TypeError, "%s() missing required argument 'obj' (pos 1)", method);
    else PyErr_Format(PyExc_TypeError, "%s() takes exactly 1 positional argument (%zd given)", method, nargs);
    return -1;
  }
  int fail_fast = 0;
  Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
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

PyObject* validate(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  int fail_fast = bind_validate("validate", args, nargs, kwnames);
  if (fail_fast < 0) return nullptr;
  return py::no_exceptions(
      [&]() -> PyObject* {
        if (validate_object(self, args[0], fail_fast == 1) < 0) return nullptr;
        Py_RETURN_NONE;
      },
      static_cast<PyObject*>(nullptr));
}

PyObject* is_valid(PyObject* self, PyObject* object) {
  return py::no_exceptions(
      [&]() -> PyObject* {
        int member = is_member(self, object);
        if (member < 0) return nullptr;
        return Py_NewRef(member ? Py_True : Py_False);
      },
      static_cast<PyObject*>(nullptr));
}

PyObject* ensure(PyObject* self, PyObject* object) {
  return py::no_exceptions(
      [&]() -> PyObject* {
        if (validate_object(self, object, false) < 0) return nullptr;
        return Py_NewRef(object);
      },
      static_cast<PyObject*>(nullptr));
}

constexpr const char* kValidateDoc =
    "validate($self, obj, /, *, fail_fast=False)\n--\n\n"
    "Validate `obj`, raising `ValidationError` if it is not a member of the\n"
    "schema's set. Check-only: `obj` is never copied or coerced.\n\n"
    "Args:\n"
    "    obj: The value to check.\n"
    "    fail_fast: Stop at the first failure instead of aggregating every\n"
    "        independent failure into the error.\n\n"
    "Returns:\n"
    "    `None` if `obj` is a member.\n\n"
    "Raises:\n"
    "    ValidationError: If `obj` is not a member; its `errors` lists each\n"
    "        failure with a code and a path.";

constexpr const char* kIsValidDoc =
    "is_valid($self, obj, /)\n--\n\n"
    "Whether `obj` is a member of the schema's set.\n\n"
    "Builds no error and returns as soon as membership is decided. It raises\n"
    "only if a comparison raises a fatal interpreter signal (for example a\n"
    "KeyboardInterrupt during a long check); an ordinary exception raised in a\n"
    "comparison folds to a non-member, as the membership contract requires.\n\n"
    "Args:\n"
    "    obj: The value to check.\n\n"
    "Returns:\n"
    "    `True` if `obj` is a member, else `False`.\n\n"
    "Raises:\n"
    "    BaseException: A fatal interpreter signal raised during the check.";

constexpr const char* kEnsureDoc =
    "ensure($self, obj, /)\n--\n\n"
    "Validate `obj` and return it unchanged.\n\n"
    "The value-returning check: validation is a membership test, so the\n"
    "returned object is exactly the input. It exists so that code wanting the\n"
    "checked value back reads distinctly from the boolean `is_valid`.\n\n"
    "Args:\n"
    "    obj: The value to check.\n\n"
    "Returns:\n"
    "    `obj` unchanged.\n\n"
    "Raises:\n"
    "    ValidationError: If `obj` is not a member.";

PyMethodDef methods[] = {
    {"validate", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(validate)),
     METH_FASTCALL | METH_KEYWORDS, kValidateDoc},
    {"is_valid", is_valid, METH_O, kIsValidDoc},
    {"ensure", ensure, METH_O, kEnsureDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int is_member(PyObject* validator, PyObject* object) {
  const check::Precompute* precompute = precompute_of(validator);
  if (!precompute) return -1;
  return check::run_walk(schema_of(validator), precompute, check::PyValue{object}, check::WalkMode::Decide).member;
}

int validate_object(PyObject* validator, PyObject* object, bool fail_fast) {
  const check::Precompute* precompute = precompute_of(validator);
  if (!precompute) return -1;
  check::WalkOutcome outcome =
      check::run_walk(schema_of(validator), precompute, check::PyValue{object},
                      fail_fast ? check::WalkMode::FailFast : check::WalkMode::Collect);
  if (outcome.member != 0) return outcome.member > 0 ? 0 : -1;
  py::Owned error = py::Owned::steal(exception::raise_failures(std::move(outcome.violations)));
  if (!error) return -1;
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.get())), error.get());
  return -1;
}

PyMethodDef* checking_methods() { return methods; }

int validator_contains(PyObject* self, PyObject* value) {
  return py::no_exceptions([&] { return is_member(self, value); }, -1);
}

}  // namespace tarnwick::validator
