// The native decision of JSON-shaped values.
#include "check/walk/native_decision.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "check/walk/dict_clauses.hpp"
#include "check/walk/native_constraints.hpp"
#include "check/walk/py_value.hpp"
#include "check/walk/scalars.hpp"
#include "check/walk/sequence/py_items.hpp"
#include "check/walk/set_operators.hpp"
#include "py/shared_containers.hpp"

namespace tarnwick::check {
namespace {

using ir::Node;
using ir::NodeKind;

constexpr int kUndecided = -1;
// Nodes nested below the record the decision starts at; deeper values are the walk's.
constexpr uint32_t kNativeLevels = 48;
constexpr size_t kMaxFields = 64;

int decide_composite(WalkContext& context, const Node& node, PyObject* object, uint32_t levels);

// A scalar kind is its type test, in place; any other node is decided below.
inline int decide(WalkContext& context, const Node& node, PyObject* object, uint32_t levels) {
  if (levels == 0) return kUndecided;
  if (is_scalar_kind(node.kind())) return PyValue{object}.has_kind(node.kind()) ? 1 : 0;
  return decide_composite(context, node, object, levels);
}

// A literal's `==` on a value of exactly the constant's type, for the types
// whose equality is their stored value (as literal_equals compares them);
// kUndecided for any other type, whose `==` may be a user's.
int literal_answer(PyObject* object, PyObject* constant) {
  if (Py_TYPE(object) != Py_TYPE(constant)) return 0;
  if (PyUnicode_CheckExact(object)) return object == constant || same_exact_text(constant, object) ? 1 : 0;
  if (PyBool_Check(object) || object == Py_None) return object == constant ? 1 : 0;  // singletons
  if (PyFloat_CheckExact(object)) return PyFloat_AS_DOUBLE(object) == PyFloat_AS_DOUBLE(constant) ? 1 : 0;
  int64_t value = 0;
  int64_t literal = 0;
  if (PyValue{object}.exact_int64(value) && PyValue{constant}.exact_int64(literal)) return value == literal ? 1 : 0;
  return kUndecided;
}

int decide_literal(WalkContext& context, const Node& node, PyObject* object) {
  PyObject* constant = context.pool.at(node.index());
  return constant ? literal_answer(object, constant) : kUndecided;
}

// A union's members in order, as the walk tries them; an undecided member
// ends the decision (the walk would have run it before any later member).
int decide_union(WalkContext& context, const Node& node, PyObject* object, uint32_t levels) {
  const int by_set = literal_set_answer(context, node, PyValue{object});
  if (by_set >= 0) return by_set;
  for (const Node& member : node.members()) {
    const int answer = decide(context, member, object, levels);
    if (answer != 0) return answer;
  }
  return 0;
}

int decide_intersection(WalkContext& context, const Node& node, PyObject* object, uint32_t levels) {
  for (const Node& member : node.members()) {
    // A complement of a scalar kind (`complement(bool)` beside numbers) is its type test.
    if (member.kind() == NodeKind::Complement && is_scalar_kind(member.inner().kind())) {
      if (PyValue{object}.has_kind(member.inner().kind())) return 0;
      continue;
    }
    const int answer = decide(context, member, object, levels);
    if (answer != 1) return answer;
  }
  return 1;
}

int decide_complement(WalkContext& context, const Node& node, PyObject* object, uint32_t levels) {
  const int inner = decide(context, node.inner(), object, levels);
  return inner < 0 ? kUndecided : 1 - inner;
}

int decide_refined(WalkContext& context, const Node& node, PyObject* object, uint32_t levels) {
  const int base = decide(context, node.base(), object, levels);
  if (base != 1) return base;
  return native_constraints_answer(context, node.constraints(), PyValue{object});
}

// A list or tuple, as check_sequence decides it: the type, the length, then
// each item in order, held while it is decided. A list another thread
// resized meanwhile is left to the walk.
int decide_sequence(WalkContext& context, const Node& node, PyObject* object, uint32_t levels) {
  auto items = PyItems::of(object, node.is_tuple());
  if (!items) return 0;
  auto prefix = node.prefix();
  const Node* tail = node.tail();
  const size_t length = items->size();
  if (tail ? length < prefix.size() : length != prefix.size()) return 0;
  if (prefix.empty() && tail && is_scalar_kind(tail->kind())) return items->all_have_kind(tail->kind()) ? 1 : 0;
  for (size_t i = 0; i < length; ++i) {
    auto item = items->item(i);
    if (!item) return kUndecided;
    const int answer = decide(context, i < prefix.size() ? prefix[i] : *tail, item->value().object, levels);
    if (answer != 1) return answer;
  }
  return items->unchanged() ? 1 : kUndecided;
}

// The values of a record's fields, by field, read in one visit of the
// dict's entries and kept while they are decided. Under a global
// interpreter lock nothing can remove them from the dict meanwhile (no user
// code runs, and no other thread does), so they are borrowed; a
// free-threaded build holds each one.
class FieldValues {
 public:
  FieldValues() = default;
  FieldValues(const FieldValues&) = delete;
  FieldValues& operator=(const FieldValues&) = delete;
#ifdef Py_GIL_DISABLED
  ~FieldValues() {
    for (size_t i = 0; i < count_; ++i) Py_XDECREF(values_[i]);
  }
#endif

  // Whether every key was an exact str (only then are the values read).
  bool read(PyObject* object, const RecordKeys& keys) {
    count_ = keys.names.size();
    std::fill_n(values_.begin(), count_, nullptr);
    return py::with_object_lock(object, [&] {
      size_ = PyDict_GET_SIZE(object);
      Py_ssize_t position = 0;
      PyObject* key = nullptr;
      PyObject* value = nullptr;
      while (PyDict_Next(object, &position, &key, &value)) {
        const int64_t field = keys.field_of_key(key);
        if (field == RecordKeys::kNotExactStr) return false;
        if (field >= 0) {
#ifdef Py_GIL_DISABLED
          Py_INCREF(value);
#endif
          values_[size_t(field)] = value;
          ++found_;
        }
      }
      return true;
    });
  }

  PyObject* value(size_t field) const noexcept { return values_[field]; }
  Py_ssize_t found() const noexcept { return found_; }
  Py_ssize_t size() const noexcept { return size_; }

 private:
  std::array<PyObject*, kMaxFields> values_;  // the first count_ are set by read()
  size_t count_ = 0;
  Py_ssize_t found_ = 0;
  Py_ssize_t size_ = 0;
};

// The entries that name no field, each admitted by a clause (tried in
// order, key then value), as the entry-driven strategy decides them. A key
// that is not an exact str may name a field by an `__eq__` of its own.
int decide_undeclared(WalkContext& context, const Node& dict, const RecordKeys* keys, PyObject* object,
                      uint32_t levels) {
  Py_ssize_t position = 0;
  py::Owned key;
  py::Owned value;
  while (py::dict_next_ref(object, position, key, value)) {
    if (keys) {
      const int64_t field = keys->field_of_key(key.get());
      if (field == RecordKeys::kNotExactStr) return kUndecided;
      if (field >= 0) continue;
    }
    int answer = 0;
    for (const ir::Clause& clause : dict.clauses()) {
      answer = decide(context, clause.key, key.get(), levels);
      if (answer == 1) answer = decide(context, clause.value, value.get(), levels);
      if (answer != 0) break;
    }
    if (answer != 1) return answer;
  }
  return 1;
}

// The fields in field order, as counting decides them: a required field
// absent or a value that fails ends it; then the entries that name no field
// are the clauses' to admit.
int decide_record(WalkContext& context, const Node& dict, const RecordKeys* keys, PyObject* object,
                  uint32_t levels) {
  auto fields = dict.fields();
  if (!fields.empty() && (!keys || !keys->native)) return kUndecided;
  FieldValues values;
  if (keys && !values.read(object, *keys)) return kUndecided;
  for (size_t i = 0; i < fields.size(); ++i) {
    PyObject* value = values.value(i);
    if (!value) {
      if (fields[i].required) return 0;
      continue;
    }
    const int answer = decide(context, fields[i].node, value, levels);
    if (answer != 1) return answer;
  }
  const Py_ssize_t size = keys ? values.size() : PyDict_GET_SIZE(object);
  if (values.found() == size) return PyDict_GET_SIZE(object) == size ? 1 : kUndecided;
  // Without record keys no key was read yet: the clauses judge each one.
  switch (keys ? clause_shape(dict) : Clauses::Other) {
    case Clauses::None: return 0;
    case Clauses::AnyKeyAnyValue:
    case Clauses::StrKeyAnyValue: break;  // every key was read as an exact str
    case Clauses::Other: {
      const int answer = decide_undeclared(context, dict, keys, object, levels);
      if (answer != 1) return answer;
    }
  }
  // Another thread may have changed the dict since it was read.
  return PyDict_GET_SIZE(object) == size ? 1 : kUndecided;
}

int decide_composite(WalkContext& context, const Node& node, PyObject* object, uint32_t levels) {
  --levels;
  switch (node.kind()) {
    case NodeKind::Literal: return decide_literal(context, node, object);
    case NodeKind::Union: return decide_union(context, node, object, levels);
    case NodeKind::Intersection: return decide_intersection(context, node, object, levels);
    case NodeKind::Complement: return decide_complement(context, node, object, levels);
    case NodeKind::Refined: return decide_refined(context, node, object, levels);
    case NodeKind::Sequence: return decide_sequence(context, node, object, levels);
    case NodeKind::Dict:
      if (!PyDict_Check(object)) return 0;
      return decide_record(context, node, context.precompute ? context.precompute->record_keys(node) : nullptr, object,
                           levels);
    default: return kUndecided;
  }
}

// The walk refuses a dispatch past its nesting bound; the decision stays
// inside it, so every node it decides is one the walk would dispatch.
uint32_t levels_within_bound(const WalkContext& context) {
  const uint32_t room = kMaxNesting > context.depth ? kMaxNesting - context.depth : 0;
  return std::min(room, kNativeLevels);
}

}  // namespace

int decide_record_natively(WalkContext& context, const Node& dict, const RecordKeys& keys, PyObject* object) {
  return decide_record(context, dict, &keys, object, levels_within_bound(context));
}

int decide_natively(WalkContext& context, const Node& node, PyObject* object) {
  return decide(context, node, object, levels_within_bound(context));
}

bool NativeCoverage::covers(const Node& node) { return covers(node, kNativeLevels); }

bool NativeCoverage::covers(const Node& node, uint32_t levels) {
  if (levels == 0) return false;
  switch (node.kind()) {
    case NodeKind::Refined:
      for (const ir::Constraint& constraint : node.constraints())
        if (constraint.kind == ir::ConstraintKind::Predicate) return false;
      break;
    case NodeKind::Dict:
      if (node.fields().size() > kMaxFields) return false;
      break;
    case NodeKind::Union:
    case NodeKind::Intersection:
    case NodeKind::Complement:
    case NodeKind::Sequence: break;
    default: return is_scalar_kind(node.kind()) || node.kind() == NodeKind::Literal;
  }
  const auto payloads = std::make_pair(node.first_payload(), node.second_payload());
  const auto known = judged_.find(payloads);
  if (known != judged_.end()) return known->second;
  // A node met again deeper down than first judged counts as the first
  // judgement says: at worst a record is left to the walk.
  bool covered = true;
  ir::for_each_child(node, [&](const Node& child) { covered = covered && covers(child, levels - 1); });
  judged_.emplace(payloads, covered);
  return covered;
}

}  // namespace tarnwick::check
