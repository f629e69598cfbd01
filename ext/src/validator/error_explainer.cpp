// `_explained_by` and the call of a validator's error explainer.
#include "validator/error_explainer.hpp"

#include "py/no_exceptions.hpp"
#include "py/owned.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

// A copy of the validator (the schema is shared, as `copy.copy` shares it)
// whose non-members are explained by `explainer`. A copy rather than a
// change, so a validator never changes once other code may hold it.
PyObject* explained_by(PyObject* self, PyObject* explainer) {
  if (!PyCallable_Check(explainer)) {
    PyErr_Format(PyExc_TypeError, "the explainer must be callable, not %.200s", Py_TYPE(explainer)->tp_name);
    return nullptr;
  }
  return py::no_exceptions(
      [&]() -> PyObject* {
        const ir::Schema& schema = schema_of(self);
        PyObject* copy = create_validator(ir::Schema{schema.pool, schema.definitions, schema.root});
        if (copy) reinterpret_cast<ValidatorObject*>(copy)->explainer = Py_NewRef(explainer);
        return copy;
      },
      static_cast<PyObject*>(nullptr));
}

constexpr const char* kExplainedByDoc =
    "_explained_by($self, explainer, /)\n--\n\n"
    "A copy of this validator whose errors `explainer` words.\n\n"
    "When a value is not a member, the copy raises the exception that\n"
    "`explainer(value, fail_fast)` returns, in place of explaining the value\n"
    "with the walk. Used by readers of other schema languages, whose users\n"
    "expect errors in the terms of their own documents.";

PyMethodDef methods[] = {
    {"_explained_by", explained_by, METH_O, kExplainedByDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool has_explainer(PyObject* validator) { return reinterpret_cast<ValidatorObject*>(validator)->explainer != nullptr; }

int raise_explained(PyObject* validator, PyObject* object, bool fail_fast) {
  PyObject* explainer = reinterpret_cast<ValidatorObject*>(validator)->explainer;
  py::Owned error =
      py::Owned::steal(PyObject_CallFunctionObjArgs(explainer, object, fail_fast ? Py_True : Py_False, nullptr));
  if (!error) return -1;
  if (!PyExceptionInstance_Check(error.get())) {
    PyErr_Format(PyExc_TypeError, "an error explainer must return an exception, not %.200s",
                 Py_TYPE(error.get())->tp_name);
    return -1;
  }
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.get())), error.get());
  return -1;
}

PyMethodDef* error_explainer_methods() { return methods; }

}  // namespace tarnwick::validator
