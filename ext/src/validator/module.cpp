// Module entry of `tarnwick._tarnwick`: the exec step that publishes the
// error type, the Validator type, the combinators, the `anything` and
// `nothing` validators and the size limits, each appended to `__all__`.
#include "exception/validation_error.hpp"
#include "ir/constant_pool.hpp"
#include "ir/limits.hpp"
#include "py/owned.hpp"
#include "py/python.hpp"
#include "validator/combinators.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

constexpr const char* kModuleDoc =
    "The `tarnwick._tarnwick` extension module.\n\n"
    "The module declares itself free-threading-ready, so a free-threaded\n"
    "interpreter keeps the global interpreter lock disabled on import instead of\n"
    "re-enabling it. Nothing in it relies on that lock: a `Validator` is frozen\n"
    "once built; its lazy precompute and the process-wide cells (types, typing\n"
    "names, the repr instance) are initialised once under a lock; the marker\n"
    "table is a dict, with a dict's own lock; the regular-expression caches\n"
    "shared by threads have their own locks;\n"
    "every other cache and the walk's state are per thread or per call; and the\n"
    "lists and dicts a check reads are read under their own lock or through\n"
    "calls that return strong references, so another thread changing them gives\n"
    "an answer for one of the states they pass through, or the report that the\n"
    "value changed while it was checked.";

#ifdef Py_mod_abi
PyABIInfo_VAR(abi_info);
#endif

// Appends `name` to `__all__` (creating the list if needed), then sets it.
// Steals `value`.
int add_to_module(PyObject* module, const char* name, PyObject* value) {
  py::Owned owned = py::Owned::steal(value);
  if (!owned) return -1;
  py::Owned all;
  int found = py::get_optional_attr_string(module, "__all__", reinterpret_cast<PyObject**>(&all));
  if (found < 0) return -1;
  if (found == 0) {
    all = py::Owned::steal(PyList_New(0));
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return -1;
  }
  py::Owned key = py::Owned::steal(PyUnicode_FromString(name));
  if (!key || PyList_Append(all.get(), key.get()) < 0) return -1;
  return PyObject_SetAttr(module, key.get(), owned.get());
}

int add_combinators(PyObject* module) {
  py::Owned module_name = py::Owned::steal(PyModule_GetNameObject(module));
  if (!module_name) return -1;
  for (PyMethodDef* def = combinator_methods(); def->ml_name; ++def) {
    PyObject* function = PyCMethod_New(def, module, module_name.get(), nullptr);
    if (add_to_module(module, def->ml_name, function) < 0) return -1;
  }
  return 0;
}

// The types, the typing-name cache and the other one-time cells are
// process-wide, so they must belong to the interpreter that lives as long as
// the process. The slot below makes an isolated interpreter refuse the module;
// a legacy one loads it regardless, so exec refuses it the same way.
int refuse_other_interpreters(PyObject* module) {
  if (PyInterpreterState_Get() == PyInterpreterState_Main()) return 0;
  py::Owned name = py::Owned::steal(PyModule_GetNameObject(module));
  if (name) PyErr_Format(PyExc_ImportError, "module %U does not support loading in subinterpreters", name.get());
  return -1;
}

int exec_module(PyObject* module) {
  if (!PyModule_Check(module)) {
    PyErr_Format(PyExc_TypeError, "expected a module, got %s", Py_TYPE(module)->tp_name);
    return -1;
  }
  if (refuse_other_interpreters(module) < 0) return -1;
  ir::install_handle_ops({Py_IncRef, Py_DecRef});
  if (add_to_module(module, "__version__", PyUnicode_FromString("0.0.13")) < 0) return -1;
  if (add_to_module(module, "_debug_build", Py_NewRef(Py_False)) < 0) return -1;

  PyObject* error_type = exception::validation_error_type();
  if (!error_type || exception::install_error_hooks(error_type) < 0) return -1;
  if (add_to_module(module, "ValidationError", Py_NewRef(error_type)) < 0) return -1;

  PyTypeObject* type = validator_type();
  if (!type || add_to_module(module, "Validator", Py_NewRef(reinterpret_cast<PyObject*>(type))) < 0)
    return -1;
  if (add_combinators(module) < 0) return -1;

  if (add_to_module(module, "anything", create_validator(ir::Schema{{}, {}, ir::Node::anything()})) < 0)
    return -1;
  if (add_to_module(module, "nothing", create_validator(ir::Schema{{}, {}, ir::Node::nothing()})) < 0)
    return -1;

  if (add_to_module(module, "MAX_SCHEMA_DEPTH", PyLong_FromUnsignedLongLong(ir::MAX_SCHEMA_DEPTH)) < 0 ||
      add_to_module(module, "MAX_DEFINITIONS", PyLong_FromUnsignedLongLong(ir::MAX_DEFINITIONS)) < 0 ||
      add_to_module(module, "MAX_SCHEMA_NODES", PyLong_FromUnsignedLongLong(ir::MAX_SCHEMA_NODES)) < 0)
    return -1;
  return 0;
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
#ifdef Py_mod_abi
    {Py_mod_abi, &abi_info},
#endif
#ifdef Py_mod_gil
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
#endif
#ifdef Py_mod_multiple_interpreters
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
#endif
    {0, nullptr},
};

#ifdef PyMODEXPORT_FUNC
// The slot list of the export hook: the same entries plus name and doc.
PyModuleDef_Slot export_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
    {Py_mod_abi, &abi_info},
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {Py_mod_name, const_cast<char*>("_tarnwick")},
    {Py_mod_doc, const_cast<char*>(kModuleDoc)},
    {0, nullptr},
};
#endif

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "_tarnwick", kModuleDoc, 0, nullptr, module_slots,
    nullptr,               nullptr,     nullptr,
};

}  // namespace
}  // namespace tarnwick::validator

PyMODINIT_FUNC PyInit__tarnwick() {
  return PyModuleDef_Init(&tarnwick::validator::module_definition);
}

#ifdef PyMODEXPORT_FUNC
// The export hook of interpreters that load modules from a slot list.
PyMODEXPORT_FUNC PyModExport__tarnwick() { return tarnwick::validator::export_slots; }
#endif
