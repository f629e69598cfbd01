// Class and constant facts read from the interpreter.
#include "oracle/interpreter_facts.hpp"

#include "py/owned.hpp"

namespace tarnwick::oracle {

using relation::Answer;
using relation::KindClass;

namespace {

// Whether `type(cls).<name>` is `type.<name>`; Unknown if the lookup raised.
Answer inherits_from_type(PyObject* cls, const char* name) {
  // The lookup is made on the metaclass, type(cls), not on the class. For a class made by plain
  // `type`, both lookups find the same attribute, so the identity test gives Yes.
  py::Owned found = py::Owned::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(cls)), name));
  py::Owned base = py::Owned::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyType_Type), name));
  // Either lookup failing means the answer cannot be read, and its exception is cleared.
  if (!found || !base) {
    PyErr_Clear();
    return Answer::Unknown;
  }
  return found.get() == base.get() ? Answer::Yes : Answer::No;
}

}  // namespace

// A non-type answers No, not Unknown. When the instance check gives No or Unknown, that answer is
// returned and the subclass check is not looked up. A metaclass such as ABCMeta, which overrides
// both, gives No.
Answer is_nominal(PyObject* cls) {
  if (!cls || !PyType_Check(cls)) return Answer::No;
  Answer instance = inherits_from_type(cls, "__instancecheck__");
  if (instance != Answer::Yes) return instance;
  return inherits_from_type(cls, "__subclasscheck__");
}

KindClass builtin_kind(PyObject* cls) {
  struct Candidate {
    PyTypeObject* type;
    KindClass kind;
  };
  // The first match wins, so the order decides classes that derive from several builtins. bool is
  // not listed, so bool and its subclasses come out as Int through int.
  const Candidate order[] = {
      {&PyLong_Type, KindClass::Int},       {&PyUnicode_Type, KindClass::Str},
      {&PyBytes_Type, KindClass::Bytes},    {&PyFloat_Type, KindClass::Float},
      {&PyTuple_Type, KindClass::Tuple},    {&PyFrozenSet_Type, KindClass::FrozenSet},
      {&PyList_Type, KindClass::List},      {&PySet_Type, KindClass::Set},
      {&PyDict_Type, KindClass::Dict},
  };
  for (const Candidate& candidate : order) {
    int derived = PyObject_IsSubclass(cls, reinterpret_cast<PyObject*>(candidate.type));
    // A failing subclass test counts as not derived, and the scan goes on to the next candidate.
    if (derived < 0) PyErr_Clear();
    if (derived == 1) return candidate.kind;
  }
  return KindClass::Unknown;
}

// The tests are on exact types, so a subclass of int, str and the rest gives Unknown. bool has its
// own test because it is never exactly int.
KindClass exact_kind(PyObject* object) {
  if (!object) return KindClass::Unknown;
  if (object == Py_None) return KindClass::None;
  if (PyBool_Check(object)) return KindClass::Bool;
  if (PyLong_CheckExact(object)) return KindClass::Int;
  if (PyFloat_CheckExact(object)) return KindClass::Float;
  if (PyUnicode_CheckExact(object)) return KindClass::Str;
  if (PyBytes_CheckExact(object)) return KindClass::Bytes;
  return KindClass::Unknown;
}

PyObject* builtin_type(KindClass kind) {
  // The table is indexed by the kind's numeric value, with 0 mapped to null. Any value past the
  // end of the table gives null.
  PyTypeObject* types[] = {nullptr,       &PyBool_Type,  &PyLong_Type, &PyFloat_Type,     &PyUnicode_Type, &PyBytes_Type,
                           &PyList_Type,  &PyTuple_Type, &PySet_Type,  &PyFrozenSet_Type, &PyDict_Type};
  auto k = size_t(kind);
  return k < std::size(types) ? reinterpret_cast<PyObject*>(types[k]) : nullptr;
}

bool default_equality(PyTypeObject* type) {
  // The lookup goes through the type's inheritance, so a type that defines no `__eq__` of its own
  // finds object's attribute and answers true.
  py::Owned own = py::Owned::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__eq__"));
  py::Owned base = py::Owned::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyBaseObject_Type), "__eq__"));
  if (!own || !base) {
    PyErr_Clear();
    return false;
  }
  return own.get() == base.get();
}

int compare_true(PyObject* a, PyObject* b, int op) {
  // No identity shortcut: a NaN is not equal to itself.
  py::Owned result = py::Owned::steal(PyObject_RichCompare(a, b, op));
  // A failed comparison and a failed truth test both give -1, and the error is cleared in either
  // case.
  int truth = result ? PyObject_IsTrue(result.get()) : -1;
  if (truth < 0) PyErr_Clear();
  return truth;
}

}  // namespace tarnwick::oracle
