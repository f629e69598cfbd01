// Recognising the known forms by their exact type.
#include "frontend/known_forms.hpp"

#include "frontend/generics/dispatch.hpp"
#include "py/owned.hpp"
#include "py/shared_containers.hpp"

namespace tarnwick::frontend {
namespace {

bool is_builtin_container(PyObject* origin) {
  return origin == reinterpret_cast<PyObject*>(&PyList_Type) ||
         origin == reinterpret_cast<PyObject*>(&PyDict_Type) ||
         origin == reinterpret_cast<PyObject*>(&PyTuple_Type) ||
         origin == reinterpret_cast<PyObject*>(&PySet_Type) ||
         origin == reinterpret_cast<PyObject*>(&PyFrozenSet_Type);
}

bool is_plain_typing_alias(PyObject* spec, const TypingNames& names) {
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(spec));
  for (PyObject* cls : names.plain_alias_classes)
    if (type == cls) return true;
  return false;
}

// `__origin__` and `__args__` of a builtin generic alias or a `X | Y` union,
// members of the object itself (read with the generic lookup, which skips the
// alias's forwarding of other names to its origin); false with no error when
// unreadable.
bool read_slots(PyObject* spec, const TypingNames& names, py::Owned& origin, py::Owned& arguments) {
  arguments = py::Owned::steal(PyObject_GenericGetAttr(spec, names.args_name));
  if (!arguments || !PyTuple_Check(arguments.get())) {
    PyErr_Clear();
    return false;
  }
  if (origin) return true;
  origin = py::Owned::steal(PyObject_GenericGetAttr(spec, names.origin_name));
  if (!origin) PyErr_Clear();
  return bool(origin);
}

// `dict[key]` as a strong reference, or null (an error left set).
py::Owned dict_item(PyObject* dict, PyObject* key) {
  py::Owned value;
  py::dict_get_ref(dict, key, value);
  return value;
}

// `__origin__` and `__args__` from the instance dict of one of typing's
// aliases; false with no error when the dict holds `__metadata__` or lacks
// either entry.
bool read_alias_dict(PyObject* spec, const TypingNames& names, py::Owned& origin, py::Owned& arguments) {
  py::Owned dict = py::Owned::steal(PyObject_GenericGetDict(spec, nullptr));
  if (!dict || !PyDict_Check(dict.get())) {
    PyErr_Clear();
    return false;
  }
  if (PyDict_Contains(dict.get(), names.metadata_name) != 0) {
    PyErr_Clear();
    return false;
  }
  origin = dict_item(dict.get(), names.origin_name);
  arguments = origin ? dict_item(dict.get(), names.args_name) : py::Owned();
  if (!arguments || !PyTuple_Check(arguments.get())) {
    PyErr_Clear();
    return false;
  }
  return true;
}

}  // namespace

bool is_scalar_constant(PyObject* spec) {
  return PyUnicode_CheckExact(spec) || PyLong_CheckExact(spec) || PyFloat_CheckExact(spec) ||
         PyBytes_CheckExact(spec) || PyBool_Check(spec);
}

std::optional<ir::Node> read_known_form(PyObject* spec, const TypingNames& names, BuildContext& context,
                                        bool& known) {
  if (is_scalar_constant(spec)) {
    known = true;
    return ir::Node::literal(context.insert_constant(spec));
  }
  if (KnownFormMemo::is_unrebindable(spec, names)) {
    if (const ir::Node* read = context.known_forms.find_unrebindable(spec)) {
      known = true;
      return *read;
    }
  }
  py::Owned origin;
  py::Owned arguments;
  if (Py_IS_TYPE(spec, &Py_GenericAliasType)) {
    if (!read_slots(spec, names, origin, arguments) || !is_builtin_container(origin.get())) return std::nullopt;
  } else if (Py_IS_TYPE(spec, reinterpret_cast<PyTypeObject*>(names.union_type))) {
    origin = py::Owned::borrow(names.union_type);
    if (!read_slots(spec, names, origin, arguments)) return std::nullopt;
  } else if (is_plain_typing_alias(spec, names)) {
    if (!read_alias_dict(spec, names, origin, arguments)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  known = true;
  if (const ir::Node* read = context.known_forms.find(spec, origin.get(), arguments.get())) return *read;
  std::optional<ir::Node> node = read_generic(spec, origin.get(), arguments.get(), context);
  if (node) context.known_forms.remember(spec, origin.get(), arguments.get(), *node, names);
  return node;
}

}  // namespace tarnwick::frontend
