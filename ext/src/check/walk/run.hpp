// Running the walk on a schema's root: the one internal entry every checking
// method goes through, for any value kind; and `decide_member`, the walk as
// relation queries ask it. The caller supplies the filled
// precompute (null when there is none, as for a relation query's combined
// schema) and gets the answer and, for collecting modes, the violations.
#pragma once

#include <vector>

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

template <typename Value>
WalkOutcome run_walk(const ir::Schema& schema, const Precompute* precompute, const Value& value, WalkMode mode) {
  WalkOutcome outcome;
  WalkContext context(schema.pool, schema.definitions, precompute, mode, &outcome.violations);
  bool member = context.check(schema.root, value);
  if (context.pending_error) {
    restore_exception(std::move(context.pending_error));
    outcome.violations.clear();
    outcome.member = -1;
    return outcome;
  }
  outcome.member = member ? 1 : 0;
  return outcome;
}

// Whether the Python value is a member of `node` of a schema given by its
// pool and definitions, deciding with no precompute (names are made per
// lookup, unions tried member by member, patterns compiled on the spot). For
// questions a relation query asks about its constants: a fatal exception met
// here is dropped and the answer is then false.
bool decide_member(const ir::Node& node, PyObject* value, const ir::ConstantPool& pool,
                   const std::vector<ir::Node>& definitions);

}  // namespace tarnwick::check
