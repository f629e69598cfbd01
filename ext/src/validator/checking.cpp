// validate, is_valid, ensure and `in`.
#include "validator/checking.hpp"

#include "check/walk/run.hpp"
#include "exception/validation_error.hpp"
#include "py/no_exceptions.hpp"
#include "validator/checking_arguments.hpp"
#include "validator/error_explainer.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

// Implements the Python-facing checks `validate`, `is_valid`, `ensure` and the `in` slot, all of
// which lead to `is_member` or `validate_object`. Each entry runs its body inside
// `py::no_exceptions`, so a C++ exception becomes a null return or -1 instead of escaping into the
// interpreter. `is_member` only decides membership, with no error built. `validate_object` either
// decides first and hands non-members to the explainer, or runs a walk that collects violations
// and raises them as one error. Both read the validator's precompute first; a null precompute
// means an error is already set.
PyObject* validate(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  int fail_fast = bind_value_and_fail_fast("validate", "obj", args, nargs, kwnames);
  // The binder returns 0 or 1 for `fail_fast`; -1 means it has already set a TypeError.
  if (fail_fast < 0) return nullptr;
  return py::no_exceptions(
      [&]() -> PyObject* {
        // Reading `args[0]` is sound here because the binder rejects any `nargs` other than 1.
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
        // The boolean singletons are handed back as new references, as a method return requires.
        return Py_NewRef(member ? Py_True : Py_False);
      },
      static_cast<PyObject*>(nullptr));
}

PyObject* ensure(PyObject* self, PyObject* object) {
  return py::no_exceptions(
      [&]() -> PyObject* {
        if (validate_object(self, object, false) < 0) return nullptr;
        // The caller receives the very object it passed in, with a new reference added; nothing is
        // copied.
        return Py_NewRef(object);
      },
      static_cast<PyObject*>(nullptr));
}

// The first line and the "--" separator follow CPython's docstring convention, from which the
// interpreter reads the text signature.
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

// A `METH_FASTCALL | METH_KEYWORDS` function does not have the `PyCFunction` signature, so it is
// cast through a plain function pointer to be stored in the table.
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
  // A missing precompute leaves an error set, which becomes the fatal -1 result.
  if (!precompute) return -1;
  return check::decide_walk(schema_of(validator), precompute, check::PyValue{object});
}

int validate_object(PyObject* validator, PyObject* object, bool fail_fast) {
  // With an explainer, a cheap decision runs first, so a member never pays for building an error;
  // only a clear non-member reaches `raise_explained`.
  if (has_explainer(validator)) {
    int member = is_member(validator, object);
    // A result of 1 maps to 0 (valid) and -1 stays -1 (fatal). Only 0 (not a member) falls
    // through.
    if (member != 0) return member > 0 ? 0 : -1;
    return raise_explained(validator, object, fail_fast);
  }
  const check::Precompute* precompute = precompute_of(validator);
  if (!precompute) return -1;
  check::WalkOutcome outcome =
      check::run_walk(schema_of(validator), precompute, check::PyValue{object},
                      fail_fast ? check::WalkMode::FailFast : check::WalkMode::Collect);
  // Same mapping as above. Only a non-member reaches the conversion of `outcome.violations` into
  // an error.
  if (outcome.member != 0) return outcome.member > 0 ? 0 : -1;
  // `raise_failures` returns an error object built from the violations, or null with an error set.
  // That object is then raised with its own class as the exception type.
  py::Owned error = py::Owned::steal(exception::raise_failures(std::move(outcome.violations)));
  if (!error) return -1;
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.get())), error.get());
  return -1;
}

PyMethodDef* checking_methods() { return methods; }

// `sq_contains` must return 1, 0 or -1. A C++ exception therefore maps to -1 with a Python error
// set.
int validator_contains(PyObject* self, PyObject* value) {
  return py::no_exceptions([&] { return is_member(self, value); }, -1);
}

}  // namespace tarnwick::validator
