// Reading a class, in the fixed order of tests: builtin classes by identity,
// `object`, the bare Union/Optional special forms, TypedDict, enum,
// dataclass, named tuple, protocol, and finally the isinstance atom.
#include "frontend/classes/read_class.hpp"

#include "frontend/classes/dataclass_probe.hpp"
#include "frontend/generics/shapes.hpp"
#include "frontend/records/class_records.hpp"
#include "frontend/records/typed_dict.hpp"
#include "frontend/refusal.hpp"
#include "frontend/typing_names.hpp"
#include "ir/constructors.hpp"

namespace tarnwick::frontend {
namespace {

using ir::Node;
using ir::NodeKind;

PyObject* as_object(PyTypeObject* type) { return reinterpret_cast<PyObject*>(type); }

// The node of a builtin class (`is_builtin_class`).
Node builtin_class_node(PyObject* cls) {
  if (cls == as_object(&PyBool_Type)) return Node::scalar(NodeKind::Bool);
  if (cls == as_object(&PyLong_Type)) return Node::scalar(NodeKind::Int);
  if (cls == as_object(&PyFloat_Type)) return Node::scalar(NodeKind::Float);
  if (cls == as_object(&PyUnicode_Type)) return Node::scalar(NodeKind::Str);
  if (cls == as_object(&PyBytes_Type)) return Node::scalar(NodeKind::Bytes);
  if (cls == as_object(Py_TYPE(Py_None))) return Node::scalar(NodeKind::NoneType);
  if (cls == as_object(&PyList_Type)) return sequence_node(false, {}, Node::anything());
  if (cls == as_object(&PyTuple_Type)) return sequence_node(true, {}, Node::anything());
  if (cls == as_object(&PySet_Type)) return set_node(false, Node::anything());
  if (cls == as_object(&PyFrozenSet_Type)) return set_node(true, Node::anything());
  return ir::make_mapping(Node::anything(), Node::anything());
}

// `getattr(cls, name, False)` made a truth value, every exception (from the
// lookup or from the truth test) counting as false.
bool truthy_attribute(PyObject* cls, PyObject* name) {
  PyObject* value = nullptr;
  int found = py::get_optional_attr(cls, name, &value);
  int truth = found > 0 ? PyObject_IsTrue(value) : found;
  Py_XDECREF(value);
  if (truth < 0) PyErr_Clear();
  return truth > 0;
}

// The form a class takes among those recognised by probing it, tested in
// order: TypedDict, enum (which skips the later tests), dataclass, named
// tuple; `Plain` when none applies.
enum class ClassForm { Error, TypedDict, Enum, Dataclass, NamedTuple, Plain };

// 1 when `cls` has the attribute, 0 when not, -1 with the exception set.
int has_attribute(PyObject* cls, PyObject* name) {
  PyObject* value = nullptr;
  int found = py::get_optional_attr(cls, name, &value);
  Py_XDECREF(value);
  return found;
}

ClassForm probe_class_form(PyObject* cls, const TypingNames& names) {
  int found = has_attribute(cls, names.required_keys_name);
  if (found) return found < 0 ? ClassForm::Error : ClassForm::TypedDict;
  found = PyObject_IsSubclass(cls, names.enum_class);
  if (found) return found < 0 ? ClassForm::Error : ClassForm::Enum;
  found = is_dataclass(cls);
  if (found) return found < 0 ? ClassForm::Error : ClassForm::Dataclass;
  found = PyObject_IsSubclass(cls, as_object(&PyTuple_Type));
  if (found > 0) found = has_attribute(cls, names.fields_name);
  if (found) return found < 0 ? ClassForm::Error : ClassForm::NamedTuple;
  return ClassForm::Plain;
}

}  // namespace

bool is_builtin_class(PyObject* cls) {
  for (PyTypeObject* builtin : {&PyBool_Type, &PyLong_Type, &PyFloat_Type, &PyUnicode_Type, &PyBytes_Type,
                                Py_TYPE(Py_None), &PyList_Type, &PyTuple_Type, &PySet_Type,
                                &PyFrozenSet_Type, &PyDict_Type})
    if (cls == as_object(builtin)) return true;
  return false;
}

std::optional<Node> read_class(PyObject* cls, BuildContext& context) {
  if (is_builtin_class(cls)) return builtin_class_node(cls);
  const TypingNames* names = typing_names();
  if (!names) return std::nullopt;
  if (cls == names->object) return Node::anything();
  if ((names->union_form && cls == names->union_form) ||
      (names->optional_form && cls == names->optional_form))
    return refuse_quoting(cls,
                          " is a typing special form, not a value; write a concrete type (for a "
                          "union, X | Y or Union[X, Y])");

  switch (probe_class_form(cls, *names)) {
    case ClassForm::Error:
      return std::nullopt;
    case ClassForm::TypedDict:
      return read_typed_dict(cls, context);
    case ClassForm::Enum:
      return Node::instance(context.insert_constant(cls));
    case ClassForm::Dataclass:
      return read_dataclass(cls, context);
    case ClassForm::NamedTuple:
      return read_named_tuple(cls, context);
    case ClassForm::Plain:
      break;
  }
  if (truthy_attribute(cls, names->is_protocol_name) &&
      !truthy_attribute(cls, names->is_runtime_protocol_name))
    return refuse("a Protocol must be @runtime_checkable to be used as a schema");
  return Node::instance(context.insert_constant(cls));
}

}  // namespace tarnwick::frontend
