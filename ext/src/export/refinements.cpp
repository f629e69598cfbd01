// Constraints as per-class keyword branches (see refinements.hpp).
#include "export/refinements.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "export/ecma_pattern.hpp"
#include "export/refusal.hpp"
#include "export/schema_dicts.hpp"
#include "export/value_classes.hpp"
#include "text/spec_text.hpp"

namespace tarnwick::schema_export {
namespace {

using ir::Constraint;
using ir::ConstraintKind;
using ir::Node;
using ir::NodeKind;

// Classes a length constraint can apply to.
constexpr unsigned kNumbers = kIntValue | kFloatValue;
constexpr unsigned kSized = kStrValue | kListValue | kDictValue;
// Bits for False and True, kept apart from the classes because bools are written as const
// alternatives.
constexpr unsigned kFalseBit = 1, kTrueBit = 2;

// What the constraints say, class by class: the keyword dicts every number,
// string, array or object must satisfy, the classes some value of which can
// pass them all, and the bools that pass them all.
struct Branches {
  // Every class and both bools start admitted, and each constraint only narrows them.
  unsigned classes = kAllValues;
  unsigned bools = kFalseBit | kTrueBit;
  std::vector<py::Owned> numbers, strings, arrays, objects;
};

// A null value means building it raised, and that exception is passed up as false.
bool add(std::vector<py::Owned>& branch, const char* keyword, py::Owned value) {
  if (!value) return false;
  branch.push_back(keywords({{keyword, std::move(value)}}));
  return bool(branch.back());
}

// Which of False and True pass `op` against `bound`, or `v % bound == 0`
// when `op` is negative; -1 with an exception set. Only builtin int and float
// arithmetic runs here.
int passing_bools(PyObject* bound, int op) {
  // With bound 0 and Py_GT, only True passes, giving kTrueBit. With divisor 2, False % 2 == 0
  // passes and True % 2 == 1 fails, giving kFalseBit.
  int bits = 0;
  py::Owned zero = py::Owned::steal(PyLong_FromLong(0));
  if (!zero) return -1;
  for (PyObject* value : {Py_False, Py_True}) {
    int holds;
    if (op >= 0) {
      holds = PyObject_RichCompareBool(value, bound, op);
    } else {
      py::Owned remainder = py::Owned::steal(PyNumber_Remainder(value, bound));
      holds = remainder ? PyObject_RichCompareBool(remainder.get(), zero.get(), Py_EQ) : -1;
    }
    if (holds < 0) return -1;
    if (holds) bits |= value == Py_True ? kTrueBit : kFalseBit;
  }
  return bits;
}

bool is_plain_number(PyObject* value) {
  return Py_TYPE(value) == &PyLong_Type || Py_TYPE(value) == &PyFloat_Type;
}

bool add_bound(Exporter& exporter, Branches& branches, const Constraint& constraint) {
  static constexpr struct { const char* keyword; int op; } kBounds[] = {
      {"minimum", Py_GE}, {"exclusiveMinimum", Py_GT}, {"maximum", Py_LE}, {"exclusiveMaximum", Py_LT}};
  // The table is indexed by the kind's value, so Ge, Gt, Le and Lt must be kinds 0 to 3 in this
  // order.
  const auto& [keyword, op] = kBounds[static_cast<int>(constraint.kind)];
  PyObject* bound = exporter.constant(constraint.value);
  if (!is_plain_number(bound)) {
    refuse("the bound " + text::spec_text(bound),
           "JSON Schema bounds are numbers, and this bound compares by its own type's rules");
    return false;
  }
  const int bools = passing_bools(bound, op);
  if (bools < 0) return false;
  // Bools are judged by Python's own comparison, while strings, arrays, objects and null can never
  // pass a numeric bound.
  branches.bools &= static_cast<unsigned>(bools);
  branches.classes &= kNumbers | kBoolValue;
  if (PyFloat_Check(bound) && std::isinf(PyFloat_AS_DOUBLE(bound))) {
    // Every finite number is on one side of an infinite bound.
    const bool below = PyFloat_AS_DOUBLE(bound) > 0;
    // Le on +inf holds for every finite number, so no keyword is added. Ge on +inf holds for none,
    // so numbers are dropped.
    const bool holds = (op == Py_LE || op == Py_LT) == below;
    if (!holds) branches.classes &= ~kNumbers;
    return true;
  }
  return add(branches.numbers, keyword, py::Owned::borrow(bound));
}

bool add_divisor(Exporter& exporter, Branches& branches, const Constraint& constraint) {
  PyObject* divisor = exporter.constant(constraint.value);
  if (Py_TYPE(divisor) != &PyLong_Type) {
    refuse("the divisor " + text::spec_text(divisor),
           "the remainder is taken with Python's arithmetic for this type, while JSON Schema divides "
           "exactly; only an int divisor means the same in both");
    return false;
  }
  // A zero divisor makes the remainder raise, so the export fails here.
  const int bools = passing_bools(divisor, -1);
  if (bools < 0) return false;
  branches.bools &= static_cast<unsigned>(bools);
  branches.classes &= kNumbers | kBoolValue;
  // Multiples of -3 are also multiples of 3, and multipleOf takes a divisor above zero.
  return add(branches.numbers, "multipleOf", py::Owned::steal(PyNumber_Absolute(divisor)));
}

// One length constraint limits every sized class. MinLen 2 becomes minLength, minItems and
// minProperties of 2, each in its own class's branch.
bool add_length(Branches& branches, const Constraint& constraint) {
  const bool minimum = constraint.kind == ConstraintKind::MinLen;
  branches.classes &= kSized;
  // A new int is built for each call, because each add takes ownership of its value.
  auto length = [&] { return py::Owned::steal(PyLong_FromUnsignedLongLong(constraint.value)); };
  return add(branches.strings, minimum ? "minLength" : "maxLength", length()) &&
         add(branches.arrays, minimum ? "minItems" : "maxItems", length()) &&
         add(branches.objects, minimum ? "minProperties" : "maxProperties", length());
}

bool add_pattern(Exporter& exporter, Branches& branches, const Constraint& constraint) {
  const EcmaPattern pattern = ecma_pattern(ir::view(constraint.pattern));
  if (!pattern.ok) {
    refuse("the pattern \"" + std::string(ir::view(constraint.pattern)) + "\"", pattern.why);
    return false;
  }
  // JSON Schema's pattern searches anywhere in the string, so the body is anchored to the whole
  // text first.
  branches.classes &= kStrValue;
  const std::string whole = whole_text(pattern.body);
  return add(branches.strings, "pattern",
             py::Owned::steal(PyUnicode_FromStringAndSize(whole.data(), static_cast<Py_ssize_t>(whole.size()))));
}

bool add_constraint(Exporter& exporter, Branches& branches, const Constraint& constraint) {
  switch (constraint.kind) {
    case ConstraintKind::Ge:
    case ConstraintKind::Gt:
    case ConstraintKind::Le:
    case ConstraintKind::Lt:
      return add_bound(exporter, branches, constraint);
    case ConstraintKind::MinLen:
    case ConstraintKind::MaxLen:
      return add_length(branches, constraint);
    case ConstraintKind::MultipleOf:
      return add_divisor(exporter, branches, constraint);
    case ConstraintKind::Regex:
      return add_pattern(exporter, branches, constraint);
    case ConstraintKind::Predicate:
      refuse("the predicate " + text::spec_text(exporter.constant(constraint.value)),
             "it runs Python code, which JSON Schema cannot state");
      return false;
  }
  return false;
}

// One class's branch: its type and every keyword the constraints put on it.
py::Owned branch(const char* type, std::vector<py::Owned> restrictions) {
  // The type keyword goes in front, so each restriction only applies within its own class.
  restrictions.insert(restrictions.begin(), keywords({{"type", text(type)}}));
  return all_of(std::move(restrictions));
}

py::Owned bool_values(unsigned bits) {
  std::vector<py::Owned> values;
  if (bits & kFalseBit) values.push_back(keywords({{"const", py::Owned::borrow(Py_False)}}));
  if (bits & kTrueBit) values.push_back(keywords({{"const", py::Owned::borrow(Py_True)}}));
  return any_of(std::move(values));
}

// Branches are emitted only for classes that both pass the constraints and the base can admit.
// number is used whenever floats survive, since integer would reject 1.5.
py::Owned constraints_schema(Branches& branches, unsigned admitted) {
  const unsigned classes = branches.classes & admitted;
  std::vector<py::Owned> alternatives;
  if (classes & kNumbers)
    alternatives.push_back(branch((classes & kFloatValue) ? "number" : "integer", std::move(branches.numbers)));
  if (classes & kBoolValue) alternatives.push_back(bool_values(branches.bools));
  if (classes & kStrValue) alternatives.push_back(branch("string", std::move(branches.strings)));
  if (classes & kListValue) alternatives.push_back(branch("array", std::move(branches.arrays)));
  if (classes & kDictValue) alternatives.push_back(branch("object", std::move(branches.objects)));
  // Every constraint above removes null, so null survives only when there are no constraints.
  if (classes & kNullValue) alternatives.push_back(keywords({{"type", text("null")}}));
  return any_of(std::move(alternatives));
}

// Bool is checked before int, and subclasses of these types get no class.
unsigned literal_classes(PyObject* constant) {
  PyTypeObject* type = Py_TYPE(constant);
  if (constant == Py_None) return kNullValue;
  if (type == &PyBool_Type) return kBoolValue;
  if (type == &PyLong_Type) return kIntValue;
  if (type == &PyFloat_Type) return kFloatValue;
  if (type == &PyUnicode_Type) return kStrValue;
  return 0;
}

// The value classes a node can admit at most (a superset; every class when
// the node does not say).
unsigned possible_classes(Exporter& exporter, const Node& node) {
  // NodeKinds not listed may admit any class, so they return every class. Tuples, sets and bytes
  // match no JSON document.
  switch (node.kind()) {
    case NodeKind::Nothing: return 0;
    case NodeKind::NoneType: return kNullValue;
    case NodeKind::Bool: return kBoolValue;
    case NodeKind::Int: return kIntValue | kBoolValue;
    case NodeKind::Float: return kFloatValue;
    case NodeKind::Str: return kStrValue;
    case NodeKind::Bytes: return 0;
    case NodeKind::Set: return 0;
    case NodeKind::Sequence: return node.is_tuple() ? 0 : kListValue;
    case NodeKind::Dict: return kDictValue;
    case NodeKind::Literal: return literal_classes(exporter.constant(node.index()));
    case NodeKind::Refined: return possible_classes(exporter, node.base());
    case NodeKind::Union: {
      unsigned classes = 0;
      for (const Node& member : node.members()) classes |= possible_classes(exporter, member);
      return classes;
    }
    default: return kAllValues;
  }
}

}  // namespace

// A base that admits nothing is returned as is, without checking its constraints.
py::Owned refined_schema(Exporter& exporter, const Node& refined) {
  py::Owned base = exporter.node(refined.base());
  if (!base || is_never(base.get())) return base;
  Branches branches;
  for (const Constraint& constraint : refined.constraints())
    if (!add_constraint(exporter, branches, constraint)) return py::Owned();
  std::vector<py::Owned> parts;
  parts.push_back(std::move(base));
  // Limiting the branches to the base's classes keeps them from naming classes the base already
  // excludes.
  parts.push_back(constraints_schema(branches, possible_classes(exporter, refined.base())));
  return all_of(std::move(parts));
}

}  // namespace tarnwick::schema_export
