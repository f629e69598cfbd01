// `Refined`: a base node narrowed by constraints (bounds, lengths, a divisor,
// a predicate, a pattern). The base is checked first and, only if it passes,
// the constraints in the schema's order: all of them while collecting, up to
// the first failure otherwise. Constraints are evaluated on the Python
// object the value denotes, except that a decision on length bounds alone
// takes the length the adapter reads natively (a JSON string's code points).
#pragma once

#include <cstddef>
#include <span>

#include "check/walk/context.hpp"
#include "check/walk/python_object.hpp"

namespace tarnwick::check {

// Evaluates the constraints on `object`, recording each failure.
bool constraints_hold(WalkContext& context, std::span<const ir::Constraint> constraints, PyObject* object);

// Whether length bounds alone hold for a value whose length the adapter
// knows without a Python object: 1 or 0; -1 when another constraint needs the
// object or the adapter does not know the length.
template <typename Value>
int lengths_answer(std::span<const ir::Constraint> constraints, const Value& value) {
  for (const ir::Constraint& constraint : constraints)
    if (constraint.kind != ir::ConstraintKind::MinLen && constraint.kind != ir::ConstraintKind::MaxLen) return -1;
  std::size_t length = 0;
  if (!value.native_length(length)) return -1;
  for (const ir::Constraint& constraint : constraints) {
    const bool minimum = constraint.kind == ir::ConstraintKind::MinLen;
    if (minimum ? length < constraint.value : length > constraint.value) return 0;
  }
  return 1;
}

template <typename Value>
[[gnu::noinline]] bool check_refined(WalkContext& context, const ir::Node& node, const Value& value) {
  if (!context.check(node.base(), value)) return false;
  if (!context.recording()) {
    const int answer = lengths_answer(node.constraints(), value);
    if (answer >= 0) return answer == 1;
  }
  PythonObject object = value.python(context);
  if (!object.get()) {
    context.fold_exception();
    return false;
  }
  return constraints_hold(context, node.constraints(), object.get());
}

}  // namespace tarnwick::check
