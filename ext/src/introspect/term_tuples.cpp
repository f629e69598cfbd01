// Converting a sealed term to the tuples described in term_tuples.hpp. The
// depth of the conversion is the depth of the term, which sealing bounds;
// shared subterms are converted once and the tuple is reused.
#include "introspect/term_tuples.hpp"

#include <initializer_list>
#include <map>
#include <tuple>

#include "py/owned.hpp"
#include "py/tuple_of.hpp"

namespace tarnwick::introspect {
namespace {

using ir::Node;
using ir::NodeKind;

// Gives the first item of each node tuple. Sequence and Set share one kind and are told apart by
// their flag, so one kind yields two names ("tuple" or "list", "frozenset" or "set"); "unknown"
// covers a value outside the listed kinds.
const char* kind_name(const Node& node) {
  switch (node.kind()) {
    case NodeKind::Anything: return "anything";
    case NodeKind::Nothing: return "nothing";
    case NodeKind::NoneType: return "none";
    case NodeKind::Bool: return "bool";
    case NodeKind::Int: return "int";
    case NodeKind::Float: return "float";
    case NodeKind::Str: return "str";
    case NodeKind::Bytes: return "bytes";
    case NodeKind::Literal: return "literal";
    case NodeKind::Sequence: return node.is_tuple() ? "tuple" : "list";
    case NodeKind::Set: return node.is_frozen() ? "frozenset" : "set";
    case NodeKind::Dict: return "dict";
    case NodeKind::Union: return "union";
    case NodeKind::Intersection: return "intersection";
    case NodeKind::Complement: return "complement";
    case NodeKind::Instance: return "instance";
    case NodeKind::Object: return "object";
    case NodeKind::Refined: return "refined";
    case NodeKind::BackEdge: return "ref";
    case NodeKind::Placeholder: return "placeholder";
  }
  return "unknown";
}

// The names a constraint carries in the ("refined", base, ((name, argument)...)) tuples; "unknown"
// covers a value outside the listed kinds.
const char* constraint_name(ir::ConstraintKind kind) {
  switch (kind) {
    case ir::ConstraintKind::Ge: return "ge";
    case ir::ConstraintKind::Gt: return "gt";
    case ir::ConstraintKind::Le: return "le";
    case ir::ConstraintKind::Lt: return "lt";
    case ir::ConstraintKind::MinLen: return "min_length";
    case ir::ConstraintKind::MaxLen: return "max_length";
    case ir::ConstraintKind::MultipleOf: return "multiple_of";
    case ir::ConstraintKind::Predicate: return "predicate";
    case ir::ConstraintKind::Regex: return "pattern";
  }
  return "unknown";
}

// "surrogatepass" lets bytes that encode a surrogate decode to that surrogate instead of raising,
// so field names and patterns holding one still convert.
PyObject* text(std::string_view bytes) {
  return PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogatepass");
}

// One converter serves a whole schema: the root and every definition go through the same cache, so
// a subterm they share becomes a single tuple object.
class Converter {
 public:
  explicit Converter(const ir::Schema& schema) : schema_(schema) {}

  // Returns a new reference. A hit hands out the cached tuple without converting again; a miss
  // converts, caches the result and returns it.
  PyObject* node(const Node& node) {
    // The key is the node's whole identity: kind, flag, index and both payload pointers. Two nodes
    // that agree on all five share the same children by pointer and convert to the same tuple.
    const Key key{node.kind(), node.flag(), node.index(), node.first_payload(), node.second_payload()};
    auto found = converted_.find(key);
    if (found != converted_.end()) return py::Owned(found->second).release();
    py::Owned made = py::Owned::steal(convert(node));
    if (!made) return nullptr;
    // Cached only after a successful conversion, so a failure leaves nothing in the cache.
    converted_.emplace(key, made);
    return made.release();
  }

 private:
  using Key = std::tuple<NodeKind, uint8_t, uint64_t, const void*, const void*>;

  PyObject* nodes(std::span<const Node> items) {
    return py::tuple_of(items, [&](const Node& item) { return node(item); });
  }

  // Each field becomes (name, required, node); the same shape serves dict fields and object
  // attributes.
  PyObject* fields(std::span<const ir::Field> items) {
    return py::tuple_of(items, [&](const ir::Field& field) -> PyObject* {
      py::Owned name = py::Owned::steal(text(field.name_view()));
      if (!name) return nullptr;
      py::Owned child = py::Owned::steal(node(field.node));
      if (!child) return nullptr;
      // PyTuple_Pack takes its own references; the Owned locals drop theirs when the lambda
      // returns.
      return PyTuple_Pack(3, name.get(), field.required ? Py_True : Py_False, child.get());
    });
  }

  PyObject* clauses(std::span<const ir::Clause> items) {
    return py::tuple_of(items, [&](const ir::Clause& clause) -> PyObject* {
      py::Owned key = py::Owned::steal(node(clause.key));
      if (!key) return nullptr;
      py::Owned value = py::Owned::steal(node(clause.value));
      if (!value) return nullptr;
      return PyTuple_Pack(2, key.get(), value.get());
    });
  }

  // The argument depends on the kind: a pattern becomes its text, a pooled value becomes the
  // pooled object itself, and any other value becomes a Python int (the length bound).
  PyObject* constraints(std::span<const ir::Constraint> items) {
    return py::tuple_of(items, [&](const ir::Constraint& constraint) -> PyObject* {
      py::Owned argument;
      if (constraint.kind == ir::ConstraintKind::Regex)
        argument = py::Owned::steal(text(ir::view(constraint.pattern)));
      else if (constraint.holds_pool_index())
        argument = py::Owned::borrow(constant(constraint.value));
      else
        argument = py::Owned::steal(PyLong_FromUnsignedLongLong(constraint.value));
      // A null argument means an error is already set: a decode failure, an int that could not be
      // made, or the SystemError from constant.
      if (!argument) return nullptr;
      return Py_BuildValue("(sO)", constraint_name(constraint.kind), argument.get());
    });
  }

  // Borrowed, not new: the pool keeps the object alive for the life of the schema.
  PyObject* constant(ir::PoolIndex index) const {
    PyObject* object = schema_.pool.at(index);
    if (!object) PyErr_SetString(PyExc_SystemError, "tarnwick: a pool index outside the pool");
    return object;
  }

  // A sequence with no tail gets None in its last slot, which matches ("list" | "tuple",
  // (prefix...), tail or None).
  PyObject* tail(const Node* tail) {
    if (!tail) return py::Owned::borrow(Py_None).release();
    return node(*tail);
  }

  // The kind name followed by `parts`; null with an error set when a part
  // is null (parts are made one after the other, and none after a failure).
  PyObject* tagged(const Node& node, std::initializer_list<py::Owned> parts) {
    // Checking every part before building anything means a failed part returns its pending error
    // without creating the tuple.
    for (const py::Owned& part : parts)
      if (!part) return nullptr;
    py::Owned tuple = py::Owned::steal(PyTuple_New(static_cast<Py_ssize_t>(1 + parts.size())));
    if (!tuple) return nullptr;
    PyObject* name = PyUnicode_InternFromString(kind_name(node));
    if (!name) return nullptr;
    PyTuple_SET_ITEM(tuple.get(), 0, name);
    Py_ssize_t position = 1;
    // PyTuple_SET_ITEM steals a reference, so each part is handed over as a fresh reference and
    // the caller's Owned keeps its own until it is destroyed.
    for (const py::Owned& part : parts) PyTuple_SET_ITEM(tuple.get(), position++, py::Owned(part).release());
    return tuple.release();
  }

  // Two parts made in order: the second only when the first succeeded.
  template <typename First, typename Second>
  PyObject* tagged_pair(const Node& node, First&& first, Second&& second) {
    py::Owned a = py::Owned::steal(first());
    if (!a) return nullptr;
    py::Owned b = py::Owned::steal(second());
    if (!b) return nullptr;
    return tagged(node, {a, b});
  }

  // Children are converted in the traversal's child order (prefix, then tail; fields, then
  // clauses; base, then constraints), so positions in the tuples are paths node_at can follow.
  PyObject* convert(const Node& node) {
    switch (node.kind()) {
      case NodeKind::Literal:
      case NodeKind::Instance:
        return tagged(node, {py::Owned::borrow(constant(node.index()))});
      case NodeKind::Sequence:
        return tagged_pair(node, [&] { return nodes(node.prefix()); }, [&] { return tail(node.tail()); });
      case NodeKind::Set:
        return tagged(node, {py::Owned::steal(this->node(node.element()))});
      case NodeKind::Complement:
        return tagged(node, {py::Owned::steal(this->node(node.inner()))});
      case NodeKind::Dict:
        return tagged_pair(node, [&] { return fields(node.fields()); }, [&] { return clauses(node.clauses()); });
      case NodeKind::Object:
        return tagged(node, {py::Owned::steal(fields(node.attributes()))});
      case NodeKind::Union:
      case NodeKind::Intersection:
        return tagged(node, {py::Owned::steal(nodes(node.members()))});
      case NodeKind::Refined:
        return tagged_pair(node, [&] { return this->node(node.base()); },
                           [&] { return constraints(node.constraints()); });
      case NodeKind::BackEdge:
      case NodeKind::Placeholder:
        return tagged(node, {py::Owned::steal(PyLong_FromUnsignedLongLong(node.index()))});
      // The kinds with no payload (anything, nothing, none, bool, int, float, str, bytes) become a
      // one-item tuple such as ("int",).
      default:
        return tagged(node, {});
    }
  }

  const ir::Schema& schema_;
  // Keyed on node identity, not address, so equal nodes at different addresses share a tuple; the
  // map owns a reference to every tuple it holds.
  std::map<Key, py::Owned> converted_;
};

}  // namespace

PyObject* term_tuples(const ir::Schema& schema) {
  Converter converter(schema);
  py::Owned root = py::Owned::steal(converter.node(schema.root));
  if (!root) return nullptr;
  // Definitions are converted after the root with the same converter; a definition that the root
  // already reached is reused rather than rebuilt.
  py::Owned definitions = py::Owned::steal(
      py::tuple_of(std::span<const ir::Node>(schema.definitions), [&](const ir::Node& node) { return converter.node(node); }));
  if (!definitions) return nullptr;
  // The result is (root, (definition...)), and the definitions follow their indices, so ("ref", i)
  // names the i-th item.
  return PyTuple_Pack(2, root.get(), definitions.get());
}

}  // namespace tarnwick::introspect
