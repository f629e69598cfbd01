// Recognising the JSON value set among a schema's definitions, and deciding
// a Python object's membership in it by its kinds alone (json_value_sets.hpp).
#include "check/walk/json_value_sets.hpp"

#include <cfloat>

#include "py/owned.hpp"
#include "py/shared_containers.hpp"

namespace tarnwick::check {
namespace {

using ir::Node;
using ir::NodeKind;

// The back edge must point to this very definition, so a list or dict of some other recursive
// definition does not count as a member of this set.
bool is_back_edge_to(const Node& node, ir::DefinitionIndex index) {
  return node.kind() == NodeKind::BackEdge && node.index() == index;
}

// Matches only `list[J]`: a sequence that is not a tuple, with no fixed prefix, whose tail (the
// type of every item) is a back edge to this definition.
bool is_list_of(const Node& node, ir::DefinitionIndex index) {
  return node.kind() == NodeKind::Sequence && !node.is_tuple() && node.prefix().empty() && node.tail() &&
         is_back_edge_to(*node.tail(), index);
}

// Matches only `dict[str, J]`: no named fields and exactly one clause, with a plain str key and a
// back edge to this definition as its value.
bool is_str_dict_of(const Node& node, ir::DefinitionIndex index) {
  if (node.kind() != NodeKind::Dict || !node.fields().empty() || node.clauses().size() != 1) return false;
  const ir::Clause& clause = node.clauses().front();
  return clause.key.kind() == NodeKind::Str && is_back_edge_to(clause.value, index);
}

bool is_float_bound(const ir::Constraint& constraint, ir::ConstraintKind kind, double bound,
                    const ir::ConstantPool& pool) {
  // The pooled constant must be an exact float equal to the bound. An int constant or a missing
  // pool entry does not match.
  if (constraint.kind != kind) return false;
  PyObject* value = pool.at(constraint.value);
  return value && PyFloat_CheckExact(value) && PyFloat_AS_DOUBLE(value) == bound;
}

// A float member: plain `float`, or `float` bounded by >= -max and <= +max.
JsonFloats float_member(const Node& node, const ir::ConstantPool& pool) {
  if (node.kind() == NodeKind::Float) return JsonFloats::Any;
  if (node.kind() != NodeKind::Refined || node.base().kind() != NodeKind::Float) return JsonFloats::None;
  auto constraints = node.constraints();
  if (constraints.size() != 2) return JsonFloats::None;
  const auto bounded = [&](const ir::Constraint& low, const ir::Constraint& high) {
    return is_float_bound(low, ir::ConstraintKind::Ge, -DBL_MAX, pool) &&
           is_float_bound(high, ir::ConstraintKind::Le, DBL_MAX, pool);
  };
  return bounded(constraints[0], constraints[1]) || bounded(constraints[1], constraints[0]) ? JsonFloats::Finite
                                                                                            : JsonFloats::None;
}

// Each union member must take one of the seven expected shapes, and each shape may appear at most
// once. Any other member, or a repeated shape, rejects the whole union. For example, `None | int |
// float | str | list[J] | dict[str, J]` is accepted even without bool.
JsonFloats json_value_set(const Node& body, ir::DefinitionIndex index, const ir::ConstantPool& pool) {
  if (body.kind() != NodeKind::Union) return JsonFloats::None;
  enum Member { None_, Bool_, Int_, Str_, List_, Dict_, Float_, Count_ };
  bool seen[Count_] = {};
  JsonFloats floats = JsonFloats::None;
  const auto see = [&](Member member) {
    if (seen[member]) return false;
    return seen[member] = true;
  };
  for (const Node& member : body.members()) {
    bool known = false;
    switch (member.kind()) {
      case NodeKind::NoneType: known = see(None_); break;
      case NodeKind::Bool: known = see(Bool_); break;
      case NodeKind::Int: known = see(Int_); break;
      case NodeKind::Str: known = see(Str_); break;
      case NodeKind::Sequence: known = is_list_of(member, index) && see(List_); break;
      case NodeKind::Dict: known = is_str_dict_of(member, index) && see(Dict_); break;
      default:
        // A second float member fails `see(Float_)` and returns None. So when the loop completes,
        // `floats` holds the only float member's bounds.
        floats = float_member(member, pool);
        known = floats != JsonFloats::None && see(Float_);
        break;
    }
    if (!known) return JsonFloats::None;
  }
  // bool may be left to int, which holds it.
  bool complete = seen[None_] && seen[Int_] && seen[Str_] && seen[List_] && seen[Dict_] && seen[Float_];
  return complete ? floats : JsonFloats::None;
}

// `Any` admits float subclasses through PyFloat_Check. `Finite` needs an exact float, and rejects
// NaN (every comparison with it is false) as well as both infinities, since `inf > DBL_MAX`.
bool surely_json_float(PyObject* object, JsonFloats floats) {
  if (floats == JsonFloats::Any) return PyFloat_Check(object);
  if (!PyFloat_CheckExact(object)) return false;
  double value = PyFloat_AS_DOUBLE(object);
  return value >= -DBL_MAX && value <= DBL_MAX;
}

// The length is read once before the loop. Each item is taken under the list's lock, and only
// while the length still matches. The owned reference keeps the item alive while it is checked.
// The final size test turns a list resized during the check into false.
bool surely_json_items(PyObject* list, JsonFloats floats, uint32_t levels) {
  const Py_ssize_t length = PyList_GET_SIZE(list);
  for (Py_ssize_t i = 0; i < length; ++i) {
    py::Owned item = py::with_object_lock(list, [&] {
      return PyList_GET_SIZE(list) == length ? py::Owned::borrow(PyList_GET_ITEM(list, i)) : py::Owned();
    });
    if (!item || !surely_json_value(item.get(), floats, levels)) return false;
  }
  return PyList_GET_SIZE(list) == length;
}

// Keys may be str subclasses (PyUnicode_Check). An empty dict yields true.
bool surely_json_entries(PyObject* dict, JsonFloats floats, uint32_t levels) {
  Py_ssize_t position = 0;
  py::Owned key, value;
  while (py::dict_next_ref(dict, position, key, value))
    if (!PyUnicode_Check(key.get()) || !surely_json_value(value.get(), floats, levels)) return false;
  return true;
}

}  // namespace

std::vector<JsonFloats> json_value_definitions(const ir::Schema& schema) {
  std::vector<JsonFloats> found(schema.definitions.size(), JsonFloats::None);
  // Each definition is passed its own index, so only back edges to itself make it the JSON value
  // set.
  for (size_t i = 0; i < schema.definitions.size(); ++i) found[i] = json_value_set(schema.definitions[i], i, schema.pool);
  return found;
}

// bool passes through PyLong_Check. Scalars cost no level, and opening a list or dict costs one.
// With `levels == 1`, a root list's scalar items pass, but a nested list inside it gives false.
// Only exact lists and dicts are opened.
bool surely_json_value(PyObject* object, JsonFloats floats, uint32_t levels) {
  if (object == Py_None || PyLong_Check(object) || PyUnicode_Check(object)) return true;
  if (PyFloat_Check(object)) return surely_json_float(object, floats);
  if (levels == 0) return false;
  if (PyList_CheckExact(object)) return surely_json_items(object, floats, levels - 1);
  if (PyDict_CheckExact(object)) return surely_json_entries(object, floats, levels - 1);
  return false;
}

}  // namespace tarnwick::check
