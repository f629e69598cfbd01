// The direct merge of class annotations and its fallback to
// `typing.get_type_hints`.
#include "frontend/records/class_annotations.hpp"

#include <cstring>

#include "frontend/typing_names.hpp"
#include "py/once_cell.hpp"
#include "py/owned.hpp"
#include "py/shared_containers.hpp"

namespace tarnwick::frontend {
namespace {

constexpr int kMaxAliasNesting = 64;

// What the direct merge needs besides `TypingNames`, loaded once.
struct AnnotationReaders {
  PyObject* typing_generic_alias = nullptr;  // typing._GenericAlias
  PyObject* get_annotations = nullptr;       // annotationlib.get_annotations, from 3.14 on
  PyObject* annotations_name = nullptr;      // "__annotations__"
  PyObject* no_type_check_name = nullptr;    // "__no_type_check__"
  PyObject* include_extras = nullptr;        // ("include_extras",), keyword names of the fallback
};

py::OnceCell<AnnotationReaders> readers_cell;  // references kept for the life of the process

bool load_readers(AnnotationReaders& readers) {
  py::Owned typing = py::Owned::steal(PyImport_ImportModule("typing"));
  if (!typing) return false;
  py::Owned alias = py::Owned::steal(PyObject_GetAttrString(typing.get(), "_GenericAlias"));
  if (!alias) return false;
  py::Owned get_annotations;
#if PY_VERSION_HEX >= 0x030E0000
  py::Owned annotationlib = py::Owned::steal(PyImport_ImportModule("annotationlib"));
  if (!annotationlib) return false;
  get_annotations = py::Owned::steal(PyObject_GetAttrString(annotationlib.get(), "get_annotations"));
  if (!get_annotations) return false;
#endif
  py::Owned annotations = py::Owned::steal(PyUnicode_InternFromString("__annotations__"));
  py::Owned no_type_check = py::Owned::steal(PyUnicode_InternFromString("__no_type_check__"));
  py::Owned include_extras = py::Owned::steal(Py_BuildValue("(s)", "include_extras"));
  if (!annotations || !no_type_check || !include_extras) return false;
  readers.typing_generic_alias = alias.release();
  readers.get_annotations = get_annotations.release();
  readers.annotations_name = annotations.release();
  readers.no_type_check_name = no_type_check.release();
  readers.include_extras = include_extras.release();
  return true;
}

// Whether an annotation needs evaluating before it can be read as a schema:
// 1 or 0, or -1 with an exception set (which also abandons the direct merge).
int needs_evaluation(PyObject* annotation, const TypingNames& names, const AnnotationReaders& readers,
                     int depth) {
  if (names.forward_ref) {
    int reference = PyObject_IsInstance(annotation, names.forward_ref);
    if (reference) return reference;
  }
  bool builtin_alias = PyObject_TypeCheck(annotation, &Py_GenericAliasType);
  bool alias = builtin_alias ||
               PyObject_TypeCheck(annotation, reinterpret_cast<PyTypeObject*>(names.union_type)) ||
               PyObject_TypeCheck(annotation, reinterpret_cast<PyTypeObject*>(readers.typing_generic_alias));
  if (!alias) return 0;
  if (depth >= kMaxAliasNesting) return 1;
  py::Owned origin = py::Owned::steal(PyObject_CallOneArg(names.get_origin, annotation));
  if (!origin) return -1;
  if (origin.get() == names.callable || (names.unpack && origin.get() == names.unpack)) return 1;
  PyObject* unpacked = nullptr;
  int found = py::get_optional_attr(annotation, names.unpacked_name, &unpacked);
  int truth = found > 0 ? PyObject_IsTrue(unpacked) : found;
  Py_XDECREF(unpacked);
  if (truth) return truth;
  PyObject* arguments = nullptr;
  found = py::get_optional_attr(annotation, names.args_name, &arguments);
  if (found <= 0) return found;
  py::Owned held = py::Owned::steal(arguments);
  if (!PyTuple_Check(arguments)) return 1;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(arguments); ++i) {
    PyObject* argument = PyTuple_GET_ITEM(arguments, i);
    // A string inside a builtin generic (`list["A"]`) is evaluated too.
    if (builtin_alias && PyUnicode_Check(argument)) return 1;
    int nested = needs_evaluation(argument, names, readers, depth + 1);
    if (nested) return nested;
  }
  return 0;
}

// The annotations a class declares itself: a new reference, None for none,
// or null with an exception set.
PyObject* own_annotations(PyObject* klass, const AnnotationReaders& readers) {
  if (readers.get_annotations) return PyObject_CallOneArg(readers.get_annotations, klass);
  if (!PyType_Check(klass)) return PyObject_GetAttr(klass, readers.annotations_name);
#if PY_VERSION_HEX >= 0x030C0000
  py::Owned namespace_dict = py::Owned::steal(PyType_GetDict(reinterpret_cast<PyTypeObject*>(klass)));
#else
  py::Owned namespace_dict = py::Owned::borrow(reinterpret_cast<PyTypeObject*>(klass)->tp_dict);
#endif
  if (!namespace_dict) Py_RETURN_NONE;
  py::Owned own;
  int found = py::dict_get_ref(namespace_dict.get(), readers.annotations_name, own);
  if (found < 0) return nullptr;
  if (!found || Py_IS_TYPE(own.get(), &PyGetSetDescr_Type)) Py_RETURN_NONE;
  return own.release();
}

// A class's method resolution order as a strong reference, or null. On a
// free-threaded build it is read through `type.__mro__`'s own getter, which
// holds the type lock: another thread assigning `__bases__` replaces it.
py::Owned type_mro(PyObject* cls) {
#ifdef Py_GIL_DISABLED
  for (PyGetSetDef* getter = PyType_Type.tp_getset; getter->name; ++getter)
    if (std::strcmp(getter->name, "__mro__") == 0) return py::Owned::steal(getter->get(cls, getter->closure));
  return py::Owned();
#else
  return py::Owned::borrow(reinterpret_cast<PyTypeObject*>(cls)->tp_mro);
#endif
}

// Merges one class's own annotations into `result`; false when the direct
// merge must be abandoned.
bool merge_class(PyObject* klass, PyObject* result, const TypingNames& names,
                   const AnnotationReaders& readers) {
  py::Owned own = py::Owned::steal(own_annotations(klass, readers));
  if (!own) return false;
  if (own.get() == Py_None) return true;
  if (!PyDict_Check(own.get())) return false;
  // A copy: reading the values may run code that changes the class.
  py::Owned snapshot = py::Owned::steal(PyDict_Copy(own.get()));
  if (!snapshot) return false;
  Py_ssize_t position = 0;
  PyObject* name = nullptr;
  PyObject* annotation = nullptr;
  while (PyDict_Next(snapshot.get(), &position, &name, &annotation)) {
    if (annotation == Py_None) annotation = reinterpret_cast<PyObject*>(Py_TYPE(Py_None));
    if (PyUnicode_Check(annotation) || needs_evaluation(annotation, names, readers, 0) != 0) return false;
    if (PyDict_SetItem(result, name, annotation) < 0) return false;
  }
  return true;
}

// The direct merge into `result`; false when it must be abandoned (an error
// met on the way is left set for the caller to discard).
bool merge_directly(PyObject* cls, PyObject* result, const TypingNames& names,
                      const AnnotationReaders& readers) {
  PyObject* skip = nullptr;
  int found = py::get_optional_attr(cls, readers.no_type_check_name, &skip);
  int truth = found > 0 ? PyObject_IsTrue(skip) : found;
  Py_XDECREF(skip);
  if (truth < 0) return false;
  if (truth) return true;
  py::Owned mro = PyType_Check(cls) ? type_mro(cls) : py::Owned();
  if (!mro || !PyTuple_Check(mro.get())) return false;
  for (Py_ssize_t i = PyTuple_GET_SIZE(mro.get()); i-- > 0;)
    if (!merge_class(PyTuple_GET_ITEM(mro.get(), i), result, names, readers)) return false;
  return true;
}

PyObject* evaluated_hints(PyObject* cls, const TypingNames& names, const AnnotationReaders& readers) {
  PyObject* arguments[] = {cls, Py_True};
  return PyObject_Vectorcall(names.get_type_hints, arguments, 1, readers.include_extras);
}

}  // namespace

PyObject* class_annotations(PyObject* cls) {
  const TypingNames* names = typing_names();
  if (!names) return nullptr;
  AnnotationReaders* readers = readers_cell.get(load_readers);
  if (!readers) return nullptr;
  py::Owned result = py::Owned::steal(PyDict_New());
  if (!result) return nullptr;
  if (merge_directly(cls, result.get(), *names, *readers)) return result.release();
  PyErr_Clear();
  return evaluated_hints(cls, *names, *readers);
}

}  // namespace tarnwick::frontend
