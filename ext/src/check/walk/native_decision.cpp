// The native decision of JSON-shaped values, run over compiled steps.
#include "check/walk/native_decision.hpp"

#include <algorithm>
#include <array>

#include "check/walk/py_value.hpp"
#include "check/walk/scalars.hpp"
#include "check/walk/sequence/py_items.hpp"
#include "check/walk/set_operators.hpp"
#include "py/shared_containers.hpp"

namespace tarnwick::check {
namespace {

using ir::NodeKind;

constexpr int kUndecided = -1;

int run(WalkContext& context, const NativeStep& step, PyObject* object, ValueType type, uint32_t levels);

// The step's answer for `object`, of `type`, with `levels` of nesting left:
// its verdict where the type settles it, else its test, or the test of the
// member it delegates the type to (each member passed costs the level its
// dispatch would have).
inline int decide(WalkContext& context, const NativeStep& step, PyObject* object, ValueType type,
                  uint32_t levels) {
  if (levels >= step.levels_needed) {
    const Verdict verdict = step.verdicts[size_t(type)];
    if (verdict != Verdict::Depends) return int(verdict);
    if (const NativeStep* delegate = step.delegate[size_t(type)])
      return run(context, *delegate, object, type, levels - 1 - step.delegate_depth[size_t(type)]);
  } else if (levels == 0) {
    return kUndecided;
  }
  return run(context, step, object, type, levels - 1);
}

inline int decide(WalkContext& context, const NativeStep& step, PyObject* object, uint32_t levels) {
  return decide(context, step, object, value_type(object), levels);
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

// A union's members in order, as the walk tries them; an undecided member
// ends the decision (the walk would have run it before any later member).
int decide_union(WalkContext& context, const NativeStep& step, PyObject* object, ValueType type, uint32_t levels) {
  if (step.literal_set) {
    const int by_set = literal_set_answer(*step.literal_set, PyValue{object});
    if (by_set >= 0) return by_set;
  }
  for (const NativeStep* member : step.children) {
    const int answer = decide(context, *member, object, type, levels);
    if (answer != 0) return answer;
  }
  return 0;
}

int decide_intersection(WalkContext& context, const NativeStep& step, PyObject* object, ValueType type,
                        uint32_t levels) {
  for (const NativeStep* member : step.children) {
    const int answer = decide(context, *member, object, type, levels);
    if (answer != 1) return answer;
  }
  return 1;
}

// A refinement's constraints in order, each decided natively or the whole
// left to the walk.
int decide_constraints(WalkContext& context, const std::vector<PlannedConstraint>& constraints, PyValue value) {
  LazyNumber<PyValue> number(value);
  for (const PlannedConstraint& constraint : constraints) {
    if (!constraint.native) return kUndecided;
    int answer;
    switch (constraint.kind) {
      case ir::ConstraintKind::MinLen:
      case ir::ConstraintKind::MaxLen: answer = native_length_answer(constraint.kind, constraint.length, value); break;
      case ir::ConstraintKind::Regex: answer = native_pattern_answer(context, *constraint.pattern, value); break;
      default: {
        const NativeNumber* read = number.get();
        if (!read) return kUndecided;
        answer = bound_satisfied(constraint.kind, compare_numbers(*read, constraint.bound)) ? 1 : 0;
      }
    }
    if (answer != 1) return answer;
  }
  return 1;
}

// A list or tuple, as check_sequence decides it: the type, the length, then
// each item in order, held while it is decided. A list another thread
// resized meanwhile is left to the walk.
int decide_sequence(WalkContext& context, const NativeStep& step, PyObject* object, uint32_t levels) {
  auto items = PyItems::of(object, step.is_tuple);
  if (!items) return 0;
  const size_t length = items->size();
  if (step.has_tail ? length < step.prefix : length != step.prefix) return 0;
  const NativeStep* tail = step.has_tail ? step.children.back() : nullptr;
  if (step.prefix == 0 && tail && is_scalar_kind(tail->kind)) return items->all_have_kind(tail->kind) ? 1 : 0;
  for (size_t i = 0; i < length; ++i) {
    auto item = items->item(i);
    if (!item) return kUndecided;
    const int answer = decide(context, i < step.prefix ? *step.children[i] : *tail, item->value().object, levels);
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
  std::array<PyObject*, kNativeMaxFields> values_;  // the first count_ are set by read()
  size_t count_ = 0;
  Py_ssize_t found_ = 0;
  Py_ssize_t size_ = 0;
};

// The entries that name no field, each admitted by a clause (tried in
// order, key then value), as the entry-driven strategy decides them. A key
// that is not an exact str may name a field by an `__eq__` of its own.
int decide_undeclared(WalkContext& context, const NativeStep& dict, PyObject* object, uint32_t levels) {
  Py_ssize_t position = 0;
  py::Owned key;
  py::Owned value;
  const auto clauses = std::span(dict.children).subspan(dict.fields);
  while (py::dict_next_ref(object, position, key, value)) {
    if (dict.keys) {
      const int64_t field = dict.keys->field_of_key(key.get());
      if (field == RecordKeys::kNotExactStr) return kUndecided;
      if (field >= 0) continue;
    }
    int answer = 0;
    for (size_t i = 0; i < clauses.size(); i += 2) {
      answer = decide(context, *clauses[i], key.get(), levels);
      if (answer == 1) answer = decide(context, *clauses[i + 1], value.get(), levels);
      if (answer != 0) break;
    }
    if (answer != 1) return answer;
  }
  return 1;
}

// The fields in field order, as counting decides them: a required field
// absent or a value that fails ends it; then the entries that name no field
// are the clauses' to admit.
int decide_record(WalkContext& context, const NativeStep& dict, PyObject* object, uint32_t levels) {
  const RecordKeys* keys = dict.keys;
  FieldValues values;
  if (keys && !values.read(object, *keys)) return kUndecided;
  for (size_t i = 0; i < dict.fields; ++i) {
    PyObject* value = values.value(i);
    if (!value) {
      if ((dict.required >> i) & 1) return 0;
      continue;
    }
    const int answer = decide(context, *dict.children[i], value, levels);
    if (answer != 1) return answer;
  }
  const Py_ssize_t size = keys ? values.size() : PyDict_GET_SIZE(object);
  if (values.found() == size) return PyDict_GET_SIZE(object) == size ? 1 : kUndecided;
  // Without record keys no key was read yet: the clauses judge each one.
  switch (keys ? dict.clauses : Clauses::Other) {
    case Clauses::None: return 0;
    case Clauses::AnyKeyAnyValue:
    case Clauses::StrKeyAnyValue: break;  // every key was read as an exact str
    case Clauses::Other: {
      const int answer = decide_undeclared(context, dict, object, levels);
      if (answer != 1) return answer;
    }
  }
  // Another thread may have changed the dict since it was read.
  return PyDict_GET_SIZE(object) == size ? 1 : kUndecided;
}

int run(WalkContext& context, const NativeStep& step, PyObject* object, ValueType type, uint32_t levels) {
  switch (step.kind) {
    case NodeKind::Literal: return step.literal ? literal_answer(object, step.literal) : kUndecided;
    case NodeKind::Union: return decide_union(context, step, object, type, levels);
    case NodeKind::Intersection: return decide_intersection(context, step, object, type, levels);
    case NodeKind::Complement: {
      const int inner = decide(context, *step.children[0], object, type, levels);
      return inner < 0 ? kUndecided : 1 - inner;
    }
    case NodeKind::Refined: {
      const int base = decide(context, *step.children[0], object, type, levels);
      return base != 1 ? base : decide_constraints(context, step.constraints, PyValue{object});
    }
    case NodeKind::Sequence: return decide_sequence(context, step, object, levels);
    case NodeKind::Dict: return PyDict_Check(object) ? decide_record(context, step, object, levels) : 0;
    default: return PyValue{object}.has_kind(step.kind) ? 1 : 0;  // a scalar kind
  }
}

// The walk refuses a dispatch past its nesting bound; the decision stays
// inside it, so every node it decides is one the walk would dispatch.
uint32_t levels_within_bound(const WalkContext& context) {
  const uint32_t room = kMaxNesting > context.depth ? kMaxNesting - context.depth : 0;
  return std::min(room, kNativeLevels);
}

}  // namespace

int decide_record_natively(WalkContext& context, const NativeStep& record, PyObject* object) {
  return decide_record(context, record, object, levels_within_bound(context));
}

int decide_natively(WalkContext& context, const NativeStep& step, PyObject* object) {
  return decide(context, step, object, levels_within_bound(context));
}

}  // namespace tarnwick::check
