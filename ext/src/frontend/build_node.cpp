// `build_node`: the frontend's one recursive entry. Recognises the form of a
// spec in a fixed order — None, Any, Never, classes, Annotated, generic
// forms, type aliases, NewType, the literal containers, validators, forward
// references, typing constructs, and finally constants — under the
// per-thread depth guard, and hands each form to its reader.
#include "frontend/build_node.hpp"

#include "frontend/alias.hpp"
#include "frontend/annotated/read_annotated.hpp"
#include "frontend/classes/read_class.hpp"
#include "frontend/depth_guard.hpp"
#include "frontend/generics/dispatch.hpp"
#include "frontend/generics/list_literal.hpp"
#include "frontend/known_forms.hpp"
#include "frontend/records/record_literal.hpp"
#include "frontend/refusal.hpp"
#include "frontend/typing_names.hpp"
#include "py/no_exceptions.hpp"
#include "py/owned.hpp"
#include "validator/validator.hpp"

namespace tarnwick::frontend {
namespace {

using ir::Node;

// The optional attribute: 1 with `out` set, 0 when absent, -1 with an error.
int lookup(PyObject* spec, PyObject* name, py::Owned& out) {
  PyObject* value = nullptr;
  int found = py::get_optional_attr(spec, name, &value);
  out = py::Owned::steal(value);
  return found;
}

// isinstance against an optional typing entry: 0 when the entry is absent.
int instance_of(PyObject* spec, PyObject* entry) {
  return entry ? PyObject_IsInstance(spec, entry) : 0;
}

std::nullopt_t raise_not_tuple(const char* what, PyObject* object) {
  PyErr_Format(PyExc_TypeError, "%s must be a tuple, not %.200s", what, Py_TYPE(object)->tp_name);
  return std::nullopt;
}

// `Annotated[base, *metadata]`: the base must exist and the metadata be a tuple.
std::optional<Node> read_annotated_form(PyObject* spec, PyObject* metadata, const TypingNames& names,
                                        BuildContext& context) {
  py::Owned base = py::Owned::steal(PyObject_GetAttr(spec, names.origin_name));
  if (!base) return std::nullopt;
  if (!PyTuple_Check(metadata)) return raise_not_tuple("the __metadata__ of an Annotated form", metadata);
  return read_annotated(base.get(), metadata, context);
}

// A form with a typing origin. A bare generic alias without
// arguments (typing.List) reads as its origin class.
std::optional<Node> read_origin_form(PyObject* spec, PyObject* origin, const TypingNames& names,
                                     BuildContext& context) {
  py::Owned arguments = py::Owned::steal(PyObject_CallOneArg(names.get_args, spec));
  if (!arguments) return std::nullopt;
  if (!PyTuple_Check(arguments.get())) return raise_not_tuple("typing.get_args(...)", arguments.get());
  py::Owned written;
  int has_arguments = lookup(spec, names.args_name, written);
  if (has_arguments < 0) return std::nullopt;
  if (!has_arguments && PyType_Check(origin)) return read_class(origin, context);
  return read_generic(spec, origin, arguments.get(), context);
}

// What is left: the literal containers, validators, forward references,
// typing constructs, and every other object as the constant it is.
std::optional<Node> read_object(PyObject* spec, const TypingNames& names, BuildContext& context) {
  if (PyList_Check(spec)) return read_list_literal(spec, context);
  if (PyTuple_Check(spec))
    return refuse(
        "a tuple literal is not a schema; write a fixed-length tuple as tuple[A, B] (the list "
        "literal [A, B] is the fixed-length list)");
  if (PySet_Check(spec)) return refuse("a set literal is not a schema; write a set as set[T]");
  if (PyFrozenSet_Check(spec))
    return refuse("a frozen set literal is not a schema; write a frozen set as frozenset[T]");
  int found = instance_of(spec, names.frozendict);
  if (found < 0) return std::nullopt;
  if (found)
    return refuse(
        "a frozen dict literal is not a schema; write a record as a dict literal {\"key\": T}, or a "
        "mapping as dict[K, V]");
  if (PyDict_Check(spec)) return read_record_literal(spec, context);

  PyTypeObject* validator = validator::validator_type();
  if (!validator) return std::nullopt;
  if (PyObject_TypeCheck(spec, validator)) return import_schema(validator::schema_of(spec), spec, context);

  found = instance_of(spec, names.forward_ref);
  if (found < 0) return std::nullopt;
  if (found) return refuse_quoting(spec, kForwardReference);
  for (PyObject* construct : names.constructs) {
    found = PyObject_IsInstance(spec, construct);
    if (found < 0) return std::nullopt;
    if (found) return refuse_quoting(spec, kTypingConstruct);
  }
  return Node::literal(context.insert_constant(spec));
}

std::optional<Node> recognise(PyObject* spec, BuildContext& context) {
  if (spec == Py_None) return Node::scalar(ir::NodeKind::NoneType);
  const TypingNames* names = typing_names();
  if (!names) return std::nullopt;
  if (spec == names->any) return Node::anything(true);
  if ((names->never && spec == names->never) || (names->no_return && spec == names->no_return))
    return Node::nothing();
  if (PyType_Check(spec)) return read_class(spec, context);
  bool known = false;
  std::optional<Node> node = read_known_form(spec, *names, context, known);
  if (known) return node;
  // A list or dict literal, or a validator, of the exact type: none carries metadata, an origin or a
  // supertype, so the general order would reach read_object after asking typing; go there directly.
  PyTypeObject* validator = validator::validator_type();
  if (!validator) return std::nullopt;
  if (PyList_CheckExact(spec) || PyDict_CheckExact(spec) || Py_IS_TYPE(spec, validator))
    return read_object(spec, *names, context);

  py::Owned metadata;
  int found = lookup(spec, names->metadata_name, metadata);
  if (found < 0) return std::nullopt;
  if (found) return read_annotated_form(spec, metadata.get(), *names, context);

  py::Owned origin = py::Owned::steal(PyObject_CallOneArg(names->get_origin, spec));
  if (!origin) return std::nullopt;
  if (origin.get() != Py_None) return read_origin_form(spec, origin.get(), *names, context);

  found = instance_of(spec, names->type_alias_type);
  if (found < 0) return std::nullopt;
  if (found) return expand_alias(spec, context);

  py::Owned supertype;
  found = lookup(spec, names->supertype_name, supertype);
  if (found < 0) return std::nullopt;
  if (found) return build_node(supertype.get(), context);  // a NewType reads as its supertype

  return read_object(spec, *names, context);
}

}  // namespace

std::optional<ir::Node> build_node(PyObject* spec, BuildContext& context) {
  DepthGuard guard;
  if (!guard.entered()) return std::nullopt;
  return py::no_exceptions([&] { return recognise(spec, context); }, std::optional<Node>());
}

}  // namespace tarnwick::frontend
