// The class-level hooks of ValidationError: the embedded Python source that
// makes `__getattr__` and `__reduce__`, the builtins they forward to, and
// their installation at import. Plain Python functions (rather than the
// builtins themselves) are what the class holds, so that they bind to an
// instance like methods.

#include "exception/attributes.hpp"
#include "exception/failures.hpp"
#include "exception/validation_error.hpp"
#include "py/no_exceptions.hpp"
#include "py/owned.hpp"

namespace tarnwick::exception {

namespace {

// `make` closes over the two builtins and returns plain functions. Functions are descriptors, so
// once they are set on the class, `err.__reduce__()` calls `reduce(err)` with the instance bound.
// A builtin stored on the class would not receive the instance.
constexpr const char kHookSource[] =
    "def make(read, reduce):\n"
    "    def __getattr__(self, name):\n"
    "        return read(self, name)\n"
    "\n"
    "    def __reduce__(self):\n"
    "        return reduce(self)\n"
    "\n"
    "    return __getattr__, __reduce__\n";
// The file name the compiled hooks report, so tracebacks through them show this name.
constexpr const char kHookFile[] = "<tarnwick error hooks>";
constexpr const char kHookModule[] = "tarnwick._error_hooks";

// The order the reduce hook materialises the attributes in.
constexpr const char* kDocumented[] = {"code", "path", "message", "expected", "value", "errors"};

// The fastcall builtins take positional arguments only, so the count alone is checked. Example:
// expected 2 and given 1 raises "validation_error_getattr expected 2 arguments, got 1".
bool expect_arguments(const char* function, Py_ssize_t expected, Py_ssize_t given) {
  if (given == expected) return true;
  PyErr_Format(PyExc_TypeError, "%s expected %zd argument%s, got %zd", function, expected, expected == 1 ? "" : "s",
               given);
  return false;
}

// Mirrors the interpreter's own AttributeError text, so an unknown name looks like an ordinary
// failed lookup. A failed `PyType_GetName` returns its own error instead.
PyObject* no_such_attribute(PyObject* instance, PyObject* name) {
  py::Owned type_name = py::Owned::steal(PyType_GetName(Py_TYPE(instance)));
  if (!type_name) return nullptr;
  PyErr_Format(PyExc_AttributeError, "'%U' object has no attribute '%U'", type_name.get(), name);
  return nullptr;
}

PyObject* read_attribute(PyObject* instance, PyObject* name) {
  // The hook can be called directly with any object as the name. Rejecting non-str names keeps
  // `attribute_named` working on str only.
  if (!PyUnicode_Check(name)) {
    PyErr_Format(PyExc_TypeError, "attribute name must be string, not '%.200s'", Py_TYPE(name)->tp_name);
    return nullptr;
  }
  std::optional<Attribute> attribute = attribute_named(name);
  // Names outside the six raise AttributeError, which is what `hasattr` and `getattr` with a
  // default expect.
  if (!attribute) return no_such_attribute(instance, name);

  // Read straight from the instance, so a missing carrier does not come back here.
  py::Owned carrier_name = py::Owned::steal(PyUnicode_InternFromString("_failures"));
  if (!carrier_name) return nullptr;
  py::Owned carrier = py::Owned::steal(PyObject_GenericGetAttr(instance, carrier_name.get()));
  // Any failure to find the carrier counts as "no carrier" and is cleared. The empty attribute is
  // then answered instead of an error.
  if (!carrier) PyErr_Clear();
  // Only a genuine Failures object counts. Anything else stored under `_failures` is treated as
  // absent.
  const std::vector<errors::Violation>* violations = carrier ? carried_violations(carrier.get()) : nullptr;
  if (!violations) return empty_attribute(*attribute);  // made by hand or emptied: nothing to cache

  py::Owned value = py::Owned::steal(build_attribute(*attribute, *violations));
  // Setting the value on the instance stores it in the instance dict. Ordinary lookup then finds
  // it, and this hook is not called again for that name. If the set fails, the built value is
  // dropped and null is returned.
  if (!value || PyObject_SetAttr(instance, name, value.get()) < 0) return nullptr;
  return value.release();
}

PyObject* validation_error_getattr(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  if (!expect_arguments("validation_error_getattr", 2, nargs)) return nullptr;
  // The work runs inside `py::no_exceptions` with null as its result for that case, since
  // `build_attribute` may throw `std::bad_alloc`.
  return py::no_exceptions([&] { return read_attribute(args[0], args[1]); },
                           static_cast<PyObject*>(nullptr));
}

PyObject* validation_error_reduce(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  if (!expect_arguments("validation_error_reduce", 1, nargs)) return nullptr;
  PyObject* instance = args[0];
  // Reading each of the six through ordinary lookup runs `__getattr__` for any not yet cached.
  // After the loop all six live in the instance dict. Any failure aborts the reduce with its
  // exception set.
  for (const char* name : kDocumented) {
    py::Owned value = py::Owned::steal(PyObject_GetAttrString(instance, name));
    if (!value) return nullptr;
  }
  // Removing the carrier leaves only plain data in the dict. A missing `_failures`, as on an error
  // made by hand or already reduced, is cleared rather than reported.
  if (PyObject_DelAttrString(instance, "_failures") < 0) PyErr_Clear();
  // `Exception.__reduce__` is fetched from the base class rather than through the instance, which
  // would find this hook again. It returns the type, the arguments and the instance dict, which
  // now holds the six values.
  py::Owned base_reduce = py::Owned::steal(PyObject_GetAttrString(PyExc_Exception, "__reduce__"));
  if (!base_reduce) return nullptr;
  return PyObject_CallOneArg(base_reduce.get(), instance);
}

// The double cast goes through `void (*)()` because a fastcall function's signature is not
// `PyCFunction`. `METH_FASTCALL` tells the interpreter the real signature.
PyMethodDef getattr_def = {
    "validation_error_getattr", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(validation_error_getattr)),
    METH_FASTCALL,
    "validation_error_getattr(instance, name, /)\n--\n\n"
    "Build one of the six documented attributes from the failures behind it.\n"
    "\n"
    "It is assigned to the class rather than to each instance, so a raised error\n"
    "carries one attribute, the failures, and the rest are built by the first access\n"
    "that wants them; the interpreter calls it only when ordinary lookup fails, so\n"
    "the cached value is what every later access finds."};

PyMethodDef reduce_def = {
    "validation_error_reduce", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(validation_error_reduce)),
    METH_FASTCALL,
    "validation_error_reduce(instance, /)\n--\n\n"
    "Materialise every attribute before the error is pickled or copied.\n"
    "\n"
    "The base exception's reduce carries the instance dictionary, where the failures\n"
    "live as a native object that does not travel; forcing the six turns the error\n"
    "into the plain data the error model documents, which is what crosses a process\n"
    "boundary."};

// The hook module's `make`, after running the embedded source as a new
// module of that name: a module left in `sys.modules` by an earlier import is
// replaced, not executed again.
PyObject* hook_maker() {
  py::Owned code = py::Owned::steal(Py_CompileStringExFlags(kHookSource, kHookFile, Py_file_input, nullptr, -1));
  if (!code) return nullptr;
  PyObject* modules = PyImport_GetModuleDict();  // borrowed
  // An absent module is not an error. A present one that cannot be removed stops the installation
  // with the deletion's exception set.
  if (PyMapping_HasKeyString(modules, kHookModule) && PyMapping_DelItemString(modules, kHookModule) < 0)
    return nullptr;
  py::Owned module =
      py::Owned::steal(PyImport_ExecCodeModuleEx(kHookModule, code.get(), kHookFile));
  if (!module) return nullptr;
  // The import call answers whatever `sys.modules` holds under the name after running the code, so
  // its type is checked before `make` is read.
  if (!PyModule_Check(module.get())) {
    PyErr_Format(PyExc_TypeError, "expected a module, got %.200s", Py_TYPE(module.get())->tp_name);
    return nullptr;
  }
  return PyObject_GetAttrString(module.get(), "make");
}

}  // namespace

int install_error_hooks(PyObject* validation_error_type) {
  py::Owned make = py::Owned::steal(hook_maker());
  if (!make) return -1;
  py::Owned read = py::Owned::steal(PyCFunction_New(&getattr_def, nullptr));
  if (!read) return -1;
  py::Owned reduce = py::Owned::steal(PyCFunction_New(&reduce_def, nullptr));
  if (!reduce) return -1;
  PyObject* arguments[] = {read.get(), reduce.get()};
  // Calls `make(read, reduce)`, which answers the pair `(__getattr__, __reduce__)`. It is checked
  // to be a tuple before its items are read.
  py::Owned hooks = py::Owned::steal(PyObject_Vectorcall(make.get(), arguments, 2, nullptr));
  if (!hooks) return -1;
  if (!PyTuple_Check(hooks.get())) {
    PyErr_Format(PyExc_TypeError, "expected a tuple, got %.200s", Py_TYPE(hooks.get())->tp_name);
    return -1;
  }
  // `PyTuple_GetItem` gives borrowed references that stay valid while `hooks` lives. An index past
  // the end gives null with IndexError set, and setting the attribute takes the type's own
  // reference.
  PyObject* getattr_hook = PyTuple_GetItem(hooks.get(), 0);
  if (!getattr_hook || PyObject_SetAttrString(validation_error_type, "__getattr__", getattr_hook) < 0) return -1;
  PyObject* reduce_hook = PyTuple_GetItem(hooks.get(), 1);
  if (!reduce_hook || PyObject_SetAttrString(validation_error_type, "__reduce__", reduce_hook) < 0) return -1;
  return 0;
}

}  // namespace tarnwick::exception
