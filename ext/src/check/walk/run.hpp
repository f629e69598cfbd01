// Running the walk on a schema's root: the one internal entry every checking
// method goes through, for any value kind. The caller supplies the filled
// precompute (null when there is none, as for a relation query's combined
// schema) and gets the answer and, for collecting modes, the violations.
#pragma once

#include <type_traits>
#include <vector>

#include "check/walk/native_decision.hpp"
#include "check/walk/walk.hpp"
#include "errors/fatal.hpp"

namespace tarnwick::check {

struct WalkOutcome {
  // 1 a member, 0 not a member, -1 a fatal exception was raised (now set as
  // the current Python error; the violations are discarded).
  int member = 0;
  std::vector<errors::Violation> violations;
};

void restore_exception(py::Owned exception);

// The violations a failed explaining call reports: those its list names, in
// order, each once, and, when it found more than it lists, a final
// "too_many_errors" violation saying how many more.
std::vector<errors::Violation> reported_violations(ViolationStore& store, const ViolationList& list);

// The deciding walk alone (`is_valid`, `in`): 1 a member, 0 not, -1 a fatal
// exception was raised (now set as the current Python error). Makes no
// violation list or store, so a call costs little beyond the walk itself.
template <typename Value>
int decide_walk(const ir::Schema& schema, const Precompute* precompute, const Value& value) {
  WalkContext context(schema.pool, schema.definitions, precompute, WalkMode::Decide, nullptr, nullptr);
  int answer = -1;
  if constexpr (std::is_same_v<Value, PyValue>)
    if (const NativeStep* root = precompute ? precompute->native_root() : nullptr)
      answer = decide_natively(context, *root, value.object);
  const bool member = answer >= 0 ? answer == 1 : context.check(schema.root, value);
  if (context.pending_error) {
    restore_exception(std::move(context.pending_error));
    return -1;
  }
  return member ? 1 : 0;
}

template <typename Value>
WalkOutcome run_walk(const ir::Schema& schema, const Precompute* precompute, const Value& value, WalkMode mode) {
  WalkOutcome outcome;
  ViolationStore store;
  ViolationList list;
  bool recording = mode != WalkMode::Decide;
  WalkContext context(schema.pool, schema.definitions, precompute, mode, recording ? &list : nullptr,
                      recording ? &store : nullptr);
  bool member = context.check(schema.root, value);
  if (context.pending_error) {
    restore_exception(std::move(context.pending_error));
    outcome.member = -1;
    return outcome;
  }
  outcome.member = member ? 1 : 0;
  if (!member && recording) outcome.violations = reported_violations(store, list);
  return outcome;
}

}  // namespace tarnwick::check
