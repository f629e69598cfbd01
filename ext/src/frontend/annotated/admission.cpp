// The admission rules: the base is widened (a literal of a builtin scalar
// type reads as that type), every rule answers admits, refuses or
// undecided, and a union admits when any member does and refuses only when
// every member refuses.
#include "frontend/annotated/admission.hpp"

#include <string>
#include <string_view>

#include "frontend/annotated/number_check.hpp"
#include "frontend/refusal.hpp"
#include "ir/describe.hpp"

namespace tarnwick::frontend {
namespace {

using ir::ConstraintKind;
using ir::Node;
using ir::NodeKind;

// Undecided is treated like Admits by `admits`; only Refuses raises.
enum class Answer { Admits, Refuses, Undecided };

// The kinds a base can widen to, after looking through refinements and
// reading builtin-typed literals as their scalar kind. `Other` is any node
// no rule names.
enum class BaseKind { NoneType, Bool, Int, Float, Str, Bytes, List, Tuple, Set, FrozenSet, Dict, Union, Other };

BaseKind literal_kind(PyObject* constant) {
  // Only exact builtin types count, so an instance of a subclass (or a missing constant) reads as
  // Other.
  if (!constant) return BaseKind::Other;
  PyTypeObject* type = Py_TYPE(constant);
  if (type == &PyBool_Type) return BaseKind::Bool;
  if (type == &PyLong_Type) return BaseKind::Int;
  if (type == &PyFloat_Type) return BaseKind::Float;
  if (type == &PyUnicode_Type) return BaseKind::Str;
  if (type == &PyBytes_Type) return BaseKind::Bytes;
  return BaseKind::Other;
}

BaseKind widened(const Node& node, const BuildContext& context) {
  const Node* n = &node;
  while (n->kind() == NodeKind::Refined) n = &n->base();
  switch (n->kind()) {
    case NodeKind::NoneType: return BaseKind::NoneType;
    case NodeKind::Bool: return BaseKind::Bool;
    case NodeKind::Int: return BaseKind::Int;
    case NodeKind::Float: return BaseKind::Float;
    case NodeKind::Str: return BaseKind::Str;
    case NodeKind::Bytes: return BaseKind::Bytes;
    case NodeKind::Literal: return literal_kind(context.pool.at(n->index()));
    case NodeKind::Sequence: return n->is_tuple() ? BaseKind::Tuple : BaseKind::List;
    case NodeKind::Set: return n->is_frozen() ? BaseKind::FrozenSet : BaseKind::Set;
    case NodeKind::Dict: return BaseKind::Dict;
    case NodeKind::Union: return BaseKind::Union;
    default: return BaseKind::Other;
  }
}

// The category of a bound: a number, else by its type's kind.
BaseKind bound_category(PyObject* bound) {
  // An error from is_number is cleared and read as not a number. Float here stands for any numeric
  // bound.
  int number = is_number(bound);
  if (number < 0) PyErr_Clear();
  if (number > 0) return BaseKind::Float;  // any numeric kind
  if (PyUnicode_Check(bound)) return BaseKind::Str;
  if (PyBytes_Check(bound)) return BaseKind::Bytes;
  if (PyList_Check(bound)) return BaseKind::List;
  if (PyTuple_Check(bound)) return BaseKind::Tuple;
  if (PyAnySet_Check(bound)) return BaseKind::Set;
  return BaseKind::Other;
}

Answer yes_if(bool condition) { return condition ? Answer::Admits : Answer::Refuses; }

Answer bound_answer(BaseKind base, PyObject* bound) {
  BaseKind category = bound_category(bound);
  // None and dict bases refuse every bound. A numeric base needs a numeric bound, and a set or
  // frozenset base needs a set or frozenset bound. For example, a str base with bound "a" admits,
  // but with bound 3 it refuses.
  switch (base) {
    case BaseKind::NoneType:
    case BaseKind::Dict: return Answer::Refuses;
    case BaseKind::Bool:
    case BaseKind::Int:
    case BaseKind::Float: return yes_if(category == BaseKind::Float);
    case BaseKind::Str: return yes_if(category == BaseKind::Str);
    case BaseKind::Bytes: return yes_if(category == BaseKind::Bytes);
    case BaseKind::List: return yes_if(category == BaseKind::List);
    case BaseKind::Tuple: return yes_if(category == BaseKind::Tuple);
    case BaseKind::Set:
    case BaseKind::FrozenSet: return yes_if(category == BaseKind::Set);
    default: return Answer::Undecided;
  }
}

Answer length_answer(BaseKind base) {
  // Text, bytes and containers have a length; scalars and None do not.
  switch (base) {
    case BaseKind::NoneType:
    case BaseKind::Bool:
    case BaseKind::Int:
    case BaseKind::Float: return Answer::Refuses;
    case BaseKind::Union:
    case BaseKind::Other: return Answer::Undecided;
    default: return Answer::Admits;
  }
}

Answer divisor_answer(BaseKind base) {
  switch (base) {
    case BaseKind::Bool:
    case BaseKind::Int:
    case BaseKind::Float: return Answer::Admits;
    case BaseKind::Union:
    case BaseKind::Other: return Answer::Undecided;
    default: return Answer::Refuses;
  }
}

// Only str answers a pattern; bytes and the rest refuse.
Answer pattern_answer(BaseKind base) {
  switch (base) {
    case BaseKind::Str: return Answer::Admits;
    case BaseKind::Union:
    case BaseKind::Other: return Answer::Undecided;
    default: return Answer::Refuses;
  }
}

Answer answer(const Node& base, const ir::Constraint& constraint, const BuildContext& context);

// The first admitting member decides at once. Otherwise a mix of Refuses and Undecided stays
// Undecided. For example, int | None under MinLen refuses, and str | None under Regex admits.
Answer union_answer(const Node& node, const ir::Constraint& constraint, const BuildContext& context) {
  bool every_refuses = true;
  for (const Node& member : node.members()) {
    Answer said = answer(member, constraint, context);
    if (said == Answer::Admits) return Answer::Admits;
    every_refuses = every_refuses && said == Answer::Refuses;
  }
  return every_refuses ? Answer::Refuses : Answer::Undecided;
}

Answer answer(const Node& base, const ir::Constraint& constraint, const BuildContext& context) {
  BaseKind kind = widened(base, context);
  // A predicate is accepted on any base, even a union, so it is checked before the union walk.
  if (constraint.kind == ConstraintKind::Predicate) return Answer::Admits;
  if (kind == BaseKind::Union) {
    // `widened` returns only the kind, so the refinements are peeled again here to reach the
    // union's members.
    const Node* n = &base;
    while (n->kind() == NodeKind::Refined) n = &n->base();
    return union_answer(*n, constraint, context);
  }
  switch (constraint.kind) {
    case ConstraintKind::Ge:
    case ConstraintKind::Gt:
    case ConstraintKind::Le:
    case ConstraintKind::Lt: return bound_answer(kind, context.pool.at(constraint.value));
    case ConstraintKind::MinLen:
    case ConstraintKind::MaxLen: return length_answer(kind);
    case ConstraintKind::MultipleOf: return divisor_answer(kind);
    case ConstraintKind::Regex: return pattern_answer(kind);
    case ConstraintKind::Predicate: break;
  }
  return Answer::Admits;
}

std::string_view description(BaseKind kind, const Node& base) {
  // Scalar kinds get a short name, so a literal base such as 3 reads as "int".
  switch (kind) {
    case BaseKind::Bool: return "bool";
    case BaseKind::Int: return "int";
    case BaseKind::Float: return "float";
    case BaseKind::Str: return "str";
    case BaseKind::Bytes: return "bytes";
    default: return ir::describe(base);
  }
}

std::string_view lacking(ConstraintKind kind) {
  switch (kind) {
    case ConstraintKind::MinLen:
    case ConstraintKind::MaxLen: return "length";
    case ConstraintKind::MultipleOf: return "number for a divisor";
    case ConstraintKind::Regex: return "text for a pattern to match";
    // This covers the order bounds. A predicate never reaches this point, since it always admits.
    default: return "order against that bound";
  }
}

}  // namespace

bool admits(const Node& base, const ir::Constraint& constraint, const BuildContext& context) {
  // For example, MinLen on an int base refuses, raising NotImplementedError "int values have no
  // length, ...".
  if (answer(base, constraint, context) != Answer::Refuses) return true;
  std::string message(description(widened(base, context), base));
  message += " values have no ";
  message += lacking(constraint.kind);
  message += ", so this constraint admits none of them; constrain a base the constraint can be asked of";
  raise_message(PyExc_NotImplementedError, message);
  return false;
}

}  // namespace tarnwick::frontend
