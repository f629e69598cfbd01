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
#include "check/walk/native_constraints.hpp"
#include "check/walk/python_object.hpp"

namespace tarnwick::check {

// Evaluates the constraints on `object`, recording each failure.
bool constraints_hold(WalkContext& context, std::span<const ir::Constraint> constraints, PyObject* object);

template <typename Value>
[[gnu::noinline]] bool check_refined(WalkContext& context, const ir::Node& node, const Value& value) {
  if (!context.check(node.base(), value)) return false;
  if (!context.recording()) {
    const int answer = native_constraints_answer(context, node.constraints(), value);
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
